// Release signing keys for tests: a new P-256 key pair each time, made
// when the test runs, so no private key is ever kept in the source tree.
// Each system's cryptography library makes them (posix/testkeys_openssl.h,
// windows/testkeys_cng.h); the class they define is
//
//   class TestKey {
//     std::string publicKey() const;               // base64 of its SubjectPublicKeyInfo
//     std::string sign(std::string_view m) const;  // a signature file for m
//     static std::string base64(std::string_view bytes);
//   };
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace update {

// Padded base64 of bytes, as the signature formats take it.
inline std::string encodeBase64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t j = 0; j < 3; ++j) group = group << 8 | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0);
    for (size_t j = 0; j < 4; ++j) out += j <= n ? kDigits[group >> (18 - 6 * j) & 63] : '=';
  }
  return out;
}

}  // namespace update

#ifdef _WIN32
#include "cli/update/windows/testkeys_cng.h"
#else
#include "cli/update/posix/testkeys_openssl.h"
#endif

namespace update {

// The key the release sites of a test process sign with, and the copies of
// the executable under test trust: made on first use.
inline const TestKey& testReleaseKey() {
  static const TestKey key;
  return key;
}

}  // namespace update
