// Test signing keys from CNG; included by testkeys.h.
#pragma once

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/sha256.h"

namespace update {

class TestKey {
 public:
  TestKey() {
    if (BCryptOpenAlgorithmProvider(&alg_, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) < 0 ||
        BCryptGenerateKeyPair(alg_, &key_, 256, 0) < 0 || BCryptFinalizeKeyPair(key_, 0) < 0) {
      throw std::runtime_error("cannot make a P-256 key");
    }
  }
  ~TestKey() {
    if (key_) BCryptDestroyKey(key_);
    if (alg_) BCryptCloseAlgorithmProvider(alg_, 0);
  }
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;

  // The public key in base64, as a build is told to trust it: CNG gives
  // the point's coordinates, which follow the fixed start of every P-256
  // SubjectPublicKeyInfo.
  std::string publicKey() const {
    unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + 64];
    ULONG size = 0;
    if (BCryptExportKey(key_, nullptr, BCRYPT_ECCPUBLIC_BLOB, blob, sizeof blob, &size, 0) < 0 || size != sizeof blob) {
      throw std::runtime_error("cannot export a P-256 key");
    }
    static constexpr char kPrefix[] =
        "\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06\x08\x2a\x86\x48\xce\x3d\x03\x01\x07\x03\x42\x00\x04";
    return base64(std::string(kPrefix, sizeof kPrefix - 1) +
                  std::string(reinterpret_cast<const char*>(blob) + sizeof(BCRYPT_ECCKEY_BLOB), 64));
  }

  // A signature file for message: base64 of the DER signature over its
  // SHA-256 digest, on one line. CNG gives r and s side by side.
  std::string sign(std::string_view message) const {
    std::string digest = base::SHA256(message);
    unsigned char rs[64];
    ULONG size = 0;
    if (BCryptSignHash(key_, nullptr, reinterpret_cast<PUCHAR>(digest.data()), static_cast<ULONG>(digest.size()), rs,
                       sizeof rs, &size, 0) < 0 ||
        size != sizeof rs) {
      throw std::runtime_error("cannot sign");
    }
    const std::string numbers = integer(rs) + integer(rs + 32);
    return base64(std::string{'\x30', static_cast<char>(numbers.size())} + numbers) + "\n";
  }

  static std::string base64(std::string_view bytes) { return encodeBase64(bytes); }

 private:
  // A DER INTEGER of the 32 big-endian bytes at n, in its shortest form.
  static std::string integer(const unsigned char* n) {
    size_t start = 0;
    while (start < 31 && n[start] == 0) ++start;
    std::string bytes(reinterpret_cast<const char*>(n) + start, 32 - start);
    if (static_cast<unsigned char>(bytes[0]) & 0x80) bytes.insert(bytes.begin(), '\0');
    return std::string{'\x02', static_cast<char>(bytes.size())} + bytes;
  }

  BCRYPT_ALG_HANDLE alg_ = nullptr;
  BCRYPT_KEY_HANDLE key_ = nullptr;
};

}  // namespace update
