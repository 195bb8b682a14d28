// ECDSA over the NIST P-256 curve, from the system's cryptography library.
// Keys and signatures come in as the plain numbers of signature.h, which
// every library takes in some form, so that this is all a system's own
// implementation has to provide.
#pragma once

#include <string_view>

namespace update::p256 {

// Whether point (X and Y, 32 big-endian bytes each) lies on the curve.
bool validPoint(std::string_view point);

// Whether (r, s), 32 big-endian bytes each, is a signature by the key at
// point over digest, a SHA-256 digest.
bool verify(std::string_view point, std::string_view digest, std::string_view r, std::string_view s);

}  // namespace update::p256
