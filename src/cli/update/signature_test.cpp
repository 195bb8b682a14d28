/*
 * Checks that the signature and key parsers accept exactly one encoding of each value, and that
 * verification picks the right key. Small helpers build DER by hand, so that malformed input can
 * be made as easily as good input. Key pairs and real signatures come from TestKey, whose output
 * goes through the parsers before SignerOf sees it.
 */
#include "cli/update/signature.h"

#include <gtest/gtest.h>

#include "cli/update/testkeys.h"

namespace update {
namespace {

// A DER element: tag, one length byte, contents.
std::string der(char tag, const std::string& contents) {
  // The largest contents built here, three 34-byte INTEGERs, come to 102 bytes, which keeps below
  // the 128 where one length byte no longer suffices.
  return std::string{tag, static_cast<char>(contents.size())} + contents;
}
// Takes the bytes as they are and adds no leading zero, so callers can build INTEGERs that are
// negative, empty or longer than needed.
std::string integer(const std::string& bytes) { return der(0x02, bytes); }
std::string signatureFile(const std::string& r, const std::string& s) {
  return TestKey::base64(der(0x30, integer(r) + integer(s)));
}

TEST(Base64, StrictPaddedStandardAlphabet) {
  EXPECT_EQ(decodeBase64(""), "");
  EXPECT_EQ(decodeBase64("TWFu"), "Man");
  EXPECT_EQ(decodeBase64("TWE="), "Ma");
  EXPECT_EQ(decodeBase64("TQ=="), "M");
  EXPECT_EQ(decodeBase64("+/8="), "\xfb\xff");
  // Covers wrong lengths, misplaced padding, foreign characters and leftover bits. "TR==" differs
  // from "TQ==" only in bits past the first byte: R is 17, or 010001, and its last four bits are
  // not zero. "TQ==TQ==" fails because padding is accepted in the last group only.
  for (const char* bad : {"TQ", "TWE", "TQ=", "T===", "TQ=a", "TW=a", "TR==", "TWF=", "TW Fu", "TWFu\n", "-_8=",
                          "TQ==TQ==", "===="}) {
    EXPECT_EQ(decodeBase64(bad), std::nullopt) << bad;
  }
}

TEST(ParseSignature, TakesTheDERFormOnly) {
  const std::string r(32, '\x11');
  // The first byte, 0x80, has the top bit set, so this number is valid only with a zero in front,
  // making a 33-byte INTEGER that parses back to 32 bytes.
  const std::string high = "\x80" + std::string(31, '\x22');
  const Signature plain = *ParseSignature(signatureFile(r, r));
  EXPECT_EQ(plain.r, r);
  EXPECT_EQ(plain.s, r);
  // A number whose top bit is set has a zero before it; a short one is
  // padded to 32 bytes.
  const base::Result<Signature> padded = ParseSignature(signatureFile(std::string(1, '\0') + high, "\x05") + "\n");
  ASSERT_TRUE(padded.ok()) << padded.error().Message();
  EXPECT_EQ(padded->r, high);
  EXPECT_EQ(padded->s, std::string(31, '\0') + "\x05");

  // The empty text is valid base64 for no bytes, so it is the DER reader that turns it down. Two
  // good INTEGERs take 2 * (2 + 32) = 68 bytes, or 0x44; the long-form case states that true
  // length in two bytes, while 0x50 claims 80.
  const std::string bad[] = {
      "",
      "not base64",
      signatureFile(r, r) + "\n\n",
      signatureFile(r, r) + "\r",
      " " + signatureFile(r, r),
      signatureFile(high, r),                                  // negative
      signatureFile(std::string(1, '\0') + r, r),              // a zero the number does not need
      signatureFile(std::string(1, '\0'), r),                  // zero
      signatureFile("", r),                                    // no bytes at all
      signatureFile(std::string(1, '\x01') + high, r),         // 33 bytes: beyond 256 bits
      TestKey::base64(der(0x30, integer(r))),                  // one number
      TestKey::base64(der(0x30, integer(r) + integer(r) + integer(r))),
      TestKey::base64(der(0x30, integer(r) + integer(r)) + std::string(1, '\0')),  // trailing bytes
      TestKey::base64(der(0x31, integer(r) + integer(r))),           // a SET
      TestKey::base64(der(0x30, integer(r) + der(0x04, r))),         // an OCTET STRING
      TestKey::base64(std::string("\x30\x81\x44", 3) + integer(r) + integer(r)),  // long-form length
      TestKey::base64(std::string("\x30\x50", 2) + integer(r) + integer(r)),      // length beyond the end
  };
  for (const std::string& file : bad) {
    const base::Result<Signature> got = ParseSignature(file);
    ASSERT_FALSE(got.ok()) << file;
    // Whichever check fails, the message is the same.
    EXPECT_EQ(got.error().Message(),
              "not an ECDSA signature in base64 on one line, as `openssl dgst -sha256 -sign` makes it");
  }
}

TEST(ParsePublicKey, TakesP256KeysOnly) {
  const TestKey key;
  const base::Result<PublicKey> got = ParsePublicKey(key.publicKey());
  ASSERT_TRUE(got.ok()) << got.error().Message();
  EXPECT_EQ(got->der.size(), 91u);
  // The 91 bytes are a 27-byte prefix followed by X and Y, 64 bytes together.
  EXPECT_EQ(got->point(), std::string_view(got->der).substr(27));
  EXPECT_EQ(got->fingerprint.size(), 16u);
  EXPECT_NE(ParsePublicKey(TestKey().publicKey())->fingerprint, got->fingerprint);

  std::string offCurve = got->der;
  // Flips the lowest bit of Y. Prefix and length still match, so only the curve check can refuse
  // this key.
  offCurve.back() ^= 1;
  // Another curve named, with a point of the size of a P-256 one.
  std::string p384 = got->der;
  // Index 22 is the last byte of the curve's identifier within the prefix. The prefix comparison
  // refuses the key before its point is looked at.
  p384[22] = '\x22';
  const struct {
    std::string text, message;
  } bad[] = {
      {key.publicKey().substr(4), "not the base64 form of an ECDSA P-256 public key (a PEM \"PUBLIC KEY\")"},
      {key.publicKey() + "AAAA", "not the base64 form of an ECDSA P-256 public key (a PEM \"PUBLIC KEY\")"},
      {TestKey::base64(p384), "not the base64 form of an ECDSA P-256 public key (a PEM \"PUBLIC KEY\")"},
      {"-----BEGIN PUBLIC KEY-----", "not the base64 form of an ECDSA P-256 public key (a PEM \"PUBLIC KEY\")"},
      {TestKey::base64(offCurve), "not a point on the P-256 curve"},
  };
  for (const auto& tc : bad) {
    const base::Result<PublicKey> k = ParsePublicKey(tc.text);
    ASSERT_FALSE(k.ok()) << tc.text;
    EXPECT_EQ(k.error().Message(), tc.message);
  }
}

TEST(SignerOf, TheFirstKeyThatMadeTheSignature) {
  const TestKey a, b;
  // The order matters: b comes second, so finding it shows that SignerOf goes on after a key that
  // does not match.
  const std::vector<PublicKey> keys = {*ParsePublicKey(a.publicKey()), *ParsePublicKey(b.publicKey())};
  const std::string list = "0123  ruvelo_v1.2.3_linux_amd64.tar.gz\n";
  const Signature byB = *ParseSignature(b.sign(list));
  EXPECT_EQ(SignerOf(keys, list, byB)->fingerprint, keys[1].fingerprint);
  EXPECT_EQ(SignerOf({keys[0]}, list, byB), std::nullopt);
  EXPECT_EQ(SignerOf({}, list, byB), std::nullopt);
  // One added space changes the digest, so neither key matches.
  EXPECT_EQ(SignerOf(keys, list + " ", byB), std::nullopt);
  // Both numbers keep their 32-byte form, so this fails in the verification itself and not in
  // parsing.
  Signature swapped = byB;
  std::swap(swapped.r, swapped.s);
  EXPECT_EQ(SignerOf(keys, list, swapped), std::nullopt);
  // Numbers beyond the curve's order are no signature.
  EXPECT_EQ(SignerOf(keys, list, Signature{std::string(32, '\xff'), byB.s}), std::nullopt);
}

}  // namespace
}  // namespace update
