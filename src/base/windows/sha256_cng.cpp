#include "base/sha256.h"

#include <algorithm>
#include <new>

#include "base/windows/win32.h"

#include <bcrypt.h>

namespace base {

namespace {

// Opened once and kept: the provider is safe to share between threads.
BCRYPT_ALG_HANDLE sha256Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) return BCRYPT_ALG_HANDLE{};
    return h;
  }();
  return provider;
}

}  // namespace

// The system's SHA-256 fails only when it cannot allocate; more than 4 GiB
// go in in parts, as a hash takes its input in ULONG-sized pieces.
std::string SHA256(std::string_view data) {
  const BCRYPT_ALG_HANDLE provider = sha256Provider();
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (provider == nullptr || BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0) < 0) throw std::bad_alloc();
  bool ok = true;
  while (ok && !data.empty()) {
    const auto part = static_cast<ULONG>(std::min<size_t>(data.size(), 1u << 30));
    ok = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())), part, 0) >= 0;
    data.remove_prefix(part);
  }
  std::string digest(32, '\0');
  ok = ok && BCryptFinishHash(hash, reinterpret_cast<PUCHAR>(digest.data()), 32, 0) >= 0;
  BCryptDestroyHash(hash);
  if (!ok) throw std::bad_alloc();
  return digest;
}

}  // namespace base
