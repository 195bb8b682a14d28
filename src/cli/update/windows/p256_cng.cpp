// P-256 from Windows's own cryptography (CNG), which takes a public key as
// the two coordinates behind a small header and a signature as r and s
// side by side.
#include <windows.h>
#include <bcrypt.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "cli/update/p256.h"

namespace update::p256 {
namespace {

constexpr size_t kCoordinate = 32;

// A number below 2^256, as four 64-bit words, least significant first.
using number = std::array<uint64_t, 4>;

number fromBytes(std::string_view big) {
  number n{};
  for (size_t i = 0; i < kCoordinate; ++i) {
    n[3 - i / 8] = n[3 - i / 8] << 8 | static_cast<unsigned char>(big[i]);
  }
  return n;
}

// The field's prime and the curve's b, of y^2 = x^3 - 3x + b.
constexpr number kPrime = {0xffffffffffffffff, 0x00000000ffffffff, 0x0000000000000000, 0xffffffff00000001};
constexpr number kB = {0x3bce3c3e27d2604b, 0x651d06b0cc53b0f6, 0xb3ebbd55769886bc, 0x5ac635d8aa3a93e7};

bool less(const number& a, const number& b) {
  for (size_t i = 4; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return false;
}

// a + b mod p, for a and b below p.
number add(const number& a, const number& b) {
  number sum;
  uint64_t carry = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint64_t s = a[i] + carry;
    const uint64_t c1 = s < carry;
    sum[i] = s + b[i];
    carry = c1 + (sum[i] < s);
  }
  if (carry == 0 && less(sum, kPrime)) return sum;
  uint64_t borrow = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint64_t d = sum[i] - kPrime[i] - borrow;
    borrow = (sum[i] < kPrime[i] || (sum[i] == kPrime[i] && borrow)) ? 1 : 0;
    sum[i] = d;
  }
  return sum;
}

// a * b mod p by doubling and adding: slow, but a key is checked once.
number multiply(const number& a, const number& b) {
  number product{};
  for (size_t bit = 256; bit-- > 0;) {
    product = add(product, product);
    if (a[bit / 64] >> (bit % 64) & 1) product = add(product, b);
  }
  return product;
}

// p - a, for a below p.
number negate(const number& a) {
  if (a == number{}) return a;
  number d;
  uint64_t borrow = 0;
  for (size_t i = 0; i < 4; ++i) {
    d[i] = kPrime[i] - a[i] - borrow;
    borrow = (kPrime[i] < a[i] || (kPrime[i] == a[i] && borrow)) ? 1 : 0;
  }
  return d;
}

// Whether (x, y) satisfies the curve's equation, both below p. Windows
// checks a key it imports, but Wine's CNG takes any 64 bytes, so the check
// is made here, alike on both.
bool onCurve(std::string_view point) {
  const number x = fromBytes(point.substr(0, kCoordinate)), y = fromBytes(point.substr(kCoordinate));
  if (!less(x, kPrime) || !less(y, kPrime)) return false;
  const number three = {3, 0, 0, 0};
  const number right = add(add(multiply(multiply(x, x), x), negate(multiply(three, x))), kB);
  return multiply(y, y) == right;
}

struct algorithm {
  BCRYPT_ALG_HANDLE handle = nullptr;
  algorithm() {
    if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) < 0) handle = nullptr;
  }
  ~algorithm() {
    if (handle) BCryptCloseAlgorithmProvider(handle, 0);
  }
};

struct key {
  BCRYPT_KEY_HANDLE handle = nullptr;
  ~key() {
    if (handle) BCryptDestroyKey(handle);
  }
};

// The public key at point, imported as CNG's blob: its header, then X and
// Y. False when CNG refuses it.
bool import(std::string_view point, const algorithm& alg, key& out) {
  if (point.size() != 2 * kCoordinate || alg.handle == nullptr) return false;
  unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + 2 * kCoordinate];
  const BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, kCoordinate};
  std::memcpy(blob, &header, sizeof header);
  std::memcpy(blob + sizeof header, point.data(), point.size());
  return BCryptImportKeyPair(alg.handle, nullptr, BCRYPT_ECCPUBLIC_BLOB, &out.handle, blob, sizeof blob, 0) >= 0;
}

}  // namespace

bool validPoint(std::string_view point) {
  const algorithm alg;
  key k;
  return point.size() == 2 * kCoordinate && onCurve(point) && import(point, alg, k);
}

bool verify(std::string_view point, std::string_view digest, std::string_view r, std::string_view s) {
  const algorithm alg;
  key k;
  if (r.size() != kCoordinate || s.size() != kCoordinate || !import(point, alg, k)) return false;
  std::string signature = std::string(r) + std::string(s);
  return BCryptVerifySignature(k.handle, nullptr, reinterpret_cast<PUCHAR>(const_cast<char*>(digest.data())),
                               static_cast<ULONG>(digest.size()), reinterpret_cast<PUCHAR>(signature.data()),
                               static_cast<ULONG>(signature.size()), 0) >= 0;
}

}  // namespace update::p256
