// P-256 from OpenSSL (libcrypto), which the build links already for its
// digests.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "cli/update/p256.h"

namespace update::p256 {
namespace {

struct pkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct pkeyCtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct ecdsaSigFree {
  void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
using pkeyPtr = std::unique_ptr<EVP_PKEY, pkeyFree>;
using pkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, pkeyCtxFree>;

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The public key at point, checked to lie on the curve; null when it does
// not.
pkeyPtr publicKey(std::string_view point) {
  // 32 bytes each for X and Y; the copy below relies on this exact length.
  if (point.size() != 64) return nullptr;
  unsigned char encoded[65] = {0x04};  // uncompressed: X and Y follow
  std::memcpy(encoded + 1, point.data(), 64);
  // A writable array, because the parameter constructor takes a non-const char pointer.
  char group[] = SN_X9_62_prime256v1;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, encoded, sizeof encoded),
      OSSL_PARAM_construct_end(),
  };
  const pkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, const_cast<OSSL_PARAM*>(params)) != 1) {
    return nullptr;
  }
  // Owned before the check, so a key that fails it is freed on return.
  pkeyPtr owned(key);
  const pkeyCtxPtr check(EVP_PKEY_CTX_new(owned.get(), nullptr));
  if (!check || EVP_PKEY_public_check(check.get()) != 1) return nullptr;
  return owned;
}

}  // namespace

bool validPoint(std::string_view point) { return publicKey(point) != nullptr; }

// Rebuilds the key and the DER signature from plain numbers on each call; a failure at any step
// gives false, just as a wrong signature does.
bool verify(std::string_view point, std::string_view digest, std::string_view r, std::string_view s) {
  const pkeyPtr key = publicKey(point);
  if (!key) return false;
  // OpenSSL takes the signature in its DER form, so the numbers go back into it.
  const std::unique_ptr<ECDSA_SIG, ecdsaSigFree> sig(ECDSA_SIG_new());
  BIGNUM* br = BN_bin2bn(bytes(r), static_cast<int>(r.size()), nullptr);
  BIGNUM* bs = BN_bin2bn(bytes(s), static_cast<int>(s.size()), nullptr);
  // ECDSA_SIG_set0 takes over br and bs only when it succeeds. Until then they are freed here,
  // where BN_free accepts null; afterwards sig frees them, and freeing them again would be a
  // double free.
  if (!sig || !br || !bs || ECDSA_SIG_set0(sig.get(), br, bs) != 1) {
    BN_free(br);
    BN_free(bs);
    return false;
  }
  unsigned char* der = nullptr;
  // With der null, OpenSSL allocates the buffer itself and returns its length.
  const int size = i2d_ECDSA_SIG(sig.get(), &der);
  if (size <= 0) return false;
  // OPENSSL_free is a macro, so it needs a lambda to serve as a deleter.
  const std::unique_ptr<unsigned char, void (*)(void*)> derOwned(der, [](void* p) { OPENSSL_free(p); });
  const pkeyCtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
  // EVP_PKEY_verify takes the finished digest and does not hash it again; the SHA-256 setting
  // tells it which digest to expect. It returns 0 for a mismatch and may return a negative value
  // for an error, so only a comparison with 1 is right: a negative value would count as true.
  return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) == 1 &&
         EVP_PKEY_verify(ctx.get(), der, size, bytes(digest), digest.size()) == 1;
}

}  // namespace update::p256
