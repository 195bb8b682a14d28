// Test signing keys from OpenSSL; included by testkeys.h.
#pragma once

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace update {

class TestKey {
 public:
  TestKey() : key_(EVP_EC_gen("P-256"), EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("cannot make a P-256 key");
  }

  // The public key in base64, as a build is told to trust it.
  std::string publicKey() const {
    unsigned char* der = nullptr;
    const int size = i2d_PUBKEY(key_.get(), &der);
    std::string out = base64(std::string_view(reinterpret_cast<const char*>(der), size));
    OPENSSL_free(der);
    return out;
  }

  // A signature file for message: base64 of the DER signature over its
  // SHA-256 digest, on one line.
  std::string sign(std::string_view message) const {
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t size = 0;
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, nullptr, 0) != 1) {
      throw std::runtime_error("cannot sign");
    }
    std::string der(size, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(der.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
      throw std::runtime_error("cannot sign");
    }
    der.resize(size);
    return base64(der) + "\n";
  }

  static std::string base64(std::string_view bytes) { return encodeBase64(bytes); }

 private:
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key_;
};

}  // namespace update
