// Release signatures. The makers sign each release's checksum list with an
// ECDSA P-256 key, and every executable they ship carries the public keys
// it trusts, so a site that was broken into cannot hand out executables of
// its own: the list vouches for the archives, the signature for the list.
//
// The formats are the common tools' (`openssl dgst -sha256 -sign` and its
// base64 form): a public key is a SubjectPublicKeyInfo, the DER form of a
// PEM "PUBLIC KEY", given in base64; a signature file is base64, on one
// line, of the DER-encoded signature over the SHA-256 digest of the list's
// exact bytes. They are read here, in portable code; only the curve
// arithmetic comes from the system's cryptography library (p256.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace update {

// A P-256 public key.
struct PublicKey {
  std::string der;          // its SubjectPublicKeyInfo, 91 bytes
  std::string fingerprint;  // the first 16 hex digits of the SHA-256 digest of der

  // The curve point: X and Y, 32 big-endian bytes each.
  std::string_view point() const;
};

// The key whose SubjectPublicKeyInfo base64 encodes, once its point was
// found to lie on the curve.
base::Result<PublicKey> ParsePublicKey(std::string_view base64);

// An ECDSA signature's two numbers, 32 big-endian bytes each.
struct Signature {
  std::string r;
  std::string s;
};

// The signature a signature file holds: base64 of its DER form, one line
// (a line end after it is allowed, nothing else).
base::Result<Signature> ParseSignature(std::string_view file);

// The first of keys that made sig over message, if one did.
std::optional<PublicKey> SignerOf(const std::vector<PublicKey>& keys, std::string_view message, const Signature& sig);

// The bytes that strict base64 (padded, no white space) encodes.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace update
