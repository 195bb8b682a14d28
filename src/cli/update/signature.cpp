#include "cli/update/signature.h"

#include "base/error.h"
#include "base/sha256.h"
#include "cli/update/p256.h"

namespace update {
namespace {

// What every P-256 SubjectPublicKeyInfo begins with: the algorithm
// (id-ecPublicKey on the curve prime256v1) and the start of an
// uncompressed point (0x04), which X and Y follow.
constexpr std::string_view kP256KeyPrefix(
    "\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06\x08\x2a\x86\x48\xce\x3d\x03\x01\x07\x03\x42\x00\x04", 27);
constexpr size_t kNumberBytes = 32;

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A DER reader of just what an ECDSA signature holds: one SEQUENCE of two
// INTEGERs, each in its shortest form.
class derReader {
 public:
  explicit derReader(std::string_view der) : rest_(der) {}

  // The contents of the element with tag that comes next.
  std::optional<std::string_view> element(unsigned char tag) {
    // A signature's elements are all shorter than 128 bytes, so their
    // lengths take one byte (the long form would be longer than needed).
    if (rest_.size() < 2 || static_cast<unsigned char>(rest_[0]) != tag) return std::nullopt;
    const size_t size = static_cast<unsigned char>(rest_[1]);
    if (size >= 0x80 || rest_.size() - 2 < size) return std::nullopt;
    const std::string_view contents = rest_.substr(2, size);
    rest_.remove_prefix(2 + size);
    return contents;
  }

  // The next INTEGER, a number from 1 to 2^256 - 1, as 32 bytes.
  std::optional<std::string> number() {
    std::optional<std::string_view> n = element(0x02);
    if (!n || n->empty() || (static_cast<unsigned char>((*n)[0]) & 0x80)) return std::nullopt;  // negative
    if ((*n)[0] == '\0') {
      // A leading zero only stands before a byte whose top bit is set.
      if (n->size() == 1 || !(static_cast<unsigned char>((*n)[1]) & 0x80)) return std::nullopt;
      n->remove_prefix(1);
    }
    if (n->size() > kNumberBytes) return std::nullopt;
    return std::string(kNumberBytes - n->size(), '\0') + std::string(*n);
  }

  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

base::Error notASignature() {
  return base::New("not an ECDSA signature in base64 on one line, as `openssl dgst -sha256 -sign` makes it");
}

}  // namespace

std::string_view PublicKey::point() const { return std::string_view(der).substr(kP256KeyPrefix.size()); }

std::optional<std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const size_t padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (padding == 1 && text[i + 2] == '=') return std::nullopt;  // "x=y=" style
    uint32_t group = 0;
    for (size_t j = 0; j < 4; ++j) {
      const int v = j >= 4 - padding ? 0 : base64Value(text[i + j]);
      if (v < 0) return std::nullopt;
      group = group << 6 | static_cast<uint32_t>(v);
    }
    // The bits after the last whole byte must be zero, so that each
    // byte string has one encoding only.
    if ((padding == 1 && (group & 0xff)) || (padding == 2 && (group & 0xffff))) return std::nullopt;
    out += static_cast<char>(group >> 16);
    if (padding < 2) out += static_cast<char>(group >> 8 & 0xff);
    if (padding < 1) out += static_cast<char>(group & 0xff);
  }
  return out;
}

base::Result<PublicKey> ParsePublicKey(std::string_view base64) {
  const std::optional<std::string> der = decodeBase64(base64);
  if (!der || der->size() != kP256KeyPrefix.size() + 2 * kNumberBytes || !der->starts_with(kP256KeyPrefix)) {
    return base::New("not the base64 form of an ECDSA P-256 public key (a PEM \"PUBLIC KEY\")");
  }
  PublicKey key{.der = *der, .fingerprint = base::SHA256Hex(*der).substr(0, 16)};
  if (!p256::validPoint(key.point())) return base::New("not a point on the P-256 curve");
  return key;
}

base::Result<Signature> ParseSignature(std::string_view file) {
  if (file.ends_with("\r\n")) {
    file.remove_suffix(2);
  } else if (file.ends_with('\n')) {
    file.remove_suffix(1);
  }
  const std::optional<std::string> der = decodeBase64(file);
  if (!der) return notASignature();
  derReader outer(*der);
  const std::optional<std::string_view> sequence = outer.element(0x30);
  if (!sequence || !outer.done()) return notASignature();
  derReader numbers(*sequence);
  std::optional<std::string> r = numbers.number();
  std::optional<std::string> s = numbers.number();
  if (!r || !s || !numbers.done()) return notASignature();
  return Signature{std::move(*r), std::move(*s)};
}

std::optional<PublicKey> SignerOf(const std::vector<PublicKey>& keys, std::string_view message, const Signature& sig) {
  const std::string digest = base::SHA256(message);
  for (const PublicKey& key : keys) {
    if (p256::verify(key.point(), digest, sig.r, sig.s)) return key;
  }
  return std::nullopt;
}

}  // namespace update
