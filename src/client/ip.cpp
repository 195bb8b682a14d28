/*
 * Turns address text into one 16-byte form and answers prefix questions on it. ParseIP tries the
 * dotted form first and then the IPv6 form. ParseCIDR splits at the slash, lets ParseIP read the
 * left side and shifts an IPv4 length by 96 bits. Its pair is what inNetwork takes, and isLoopback
 * uses that same comparison. Because IPv4 is stored mapped, no comparison needs to know which
 * spelling an address came from.
 */
#include "client/ip.h"

#include <charconv>
#include <string>

#include "base/text.h"

namespace client {

namespace {

constexpr int kMappedPrefixBits = 96;  // ::ffff: in front of an IPv4 address

// Four decimal parts of 0 to 255 without leading zeros, as the systems'
// own address parsers take them ("127.1" and "010.0.0.1" are no addresses).
bool parseV4(std::string_view s, unsigned char* out) {
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (s.empty() || s[0] != '.') return false;
      s.remove_prefix(1);
    }
    size_t digits = 0;
    int value = 0;
    // Reads up to four digits although three are the limit: the fourth makes "1234" fail below,
    // and stopping there keeps value at 9999 or less, so it cannot overflow.
    while (digits < s.size() && digits < 4 && s[digits] >= '0' && s[digits] <= '9') {
      value = value * 10 + (s[digits] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && s[0] == '0')) return false;
    out[part] = static_cast<unsigned char>(value);
    s.remove_prefix(digits);
  }
  return s.empty();
}

// Up to eight groups of one to four hex digits, one "::" standing for a
// run of zero groups, and a dotted IPv4 address in place of the last two.
bool parseV6(std::string_view s, unsigned char* out) {
  // Groups are packed here from the front, and out is written only once the whole text has been
  // accepted.
  std::array<unsigned char, 16> bytes{};
  int filled = 0;
  int gap = -1;  // where "::" stands, counted in bytes
  if (s.starts_with("::")) {
    gap = 0;
    s.remove_prefix(2);
  } else if (s.starts_with(":")) {
    return false;
  }
  while (!s.empty()) {
    if (filled == 16) return false;
    size_t digits = 0;
    int value = 0;
    while (digits < s.size() && base::HexDigit(s[digits]) >= 0) {
      value = value * 16 + base::HexDigit(s[digits]);
      if (++digits > 4) return false;
    }
    if (digits < s.size() && s[digits] == '.') {
      if (filled > 12 || !parseV4(s, bytes.data() + filled)) return false;
      filled += 4;
      break;
    }
    if (digits == 0) return false;
    bytes[filled++] = static_cast<unsigned char>(value >> 8);
    bytes[filled++] = static_cast<unsigned char>(value & 0xff);
    s.remove_prefix(digits);
    if (s.empty()) break;
    if (s.starts_with("::")) {
      if (gap >= 0) return false;
      gap = filled;
      s.remove_prefix(2);
    } else if (s[0] == ':' && s.size() > 1) {
      s.remove_prefix(1);
    } else {
      return false;
    }
  }
  if (gap < 0 && filled != 16) return false;
  // "::" has to stand for at least one group, so eight written groups plus a gap are refused.
  if (gap >= 0 && filled == 16) return false;
  // Bytes after the gap move to the end. "fe80::1:2" gives filled 6 and gap 2, so moved is 4 and
  // bytes 2 to 5 land at 12 to 15. Without a gap moved is 0, and bytes[gap + i] is never read with
  // gap at -1.
  const int moved = filled - (gap < 0 ? filled : gap);
  for (int i = 0; i < 16; ++i) out[i] = 0;
  for (int i = 0; i < (gap < 0 ? filled : gap); ++i) out[i] = bytes[i];
  for (int i = 0; i < moved; ++i) out[16 - moved + i] = bytes[gap + i];
  return true;
}

}  // namespace

std::optional<IPAddress> ParseIP(std::string_view text) {
  IPAddress ip;
  unsigned char v4[4];
  if (parseV4(text, v4)) {
    ip.bytes[10] = ip.bytes[11] = 0xff;
    for (int i = 0; i < 4; ++i) ip.bytes[12 + i] = v4[i];
    return ip;
  }
  if (parseV6(text, ip.bytes.data())) return ip;
  return std::nullopt;
}

std::optional<std::pair<IPAddress, int>> ParseCIDR(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view address = text.substr(0, slash);
  const std::string_view length = text.substr(slash + 1);
  std::optional<IPAddress> ip = ParseIP(address);
  int bits = -1;
  const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), bits);
  if (!ip || ec != std::errc() || end != length.data() + length.size()) return std::nullopt;
  const bool v4 = address.find(':') == std::string_view::npos;
  const int max = v4 ? 32 : 128;
  if (bits < 0 || bits > max) return std::nullopt;
  return std::pair{*ip, v4 ? bits + kMappedPrefixBits : bits};
}

bool IPAddress::inNetwork(const IPAddress& network, int bits) const {
  for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
    // For a /10 the second byte has 2 bits left, giving mask 0xc0. Masking both sides means host
    // bits set in the network do not matter.
    const unsigned mask = bits >= 8 ? 0xffu : (0xffu << (8 - bits)) & 0xffu;
    if ((bytes[i] & mask) != (network.bytes[i] & mask)) return false;
  }
  return true;
}

bool IPAddress::isLoopback() const {
  static const IPAddress v6Loopback = *ParseIP("::1");
  static const IPAddress v4Loopback = *ParseIP("127.0.0.0");
  return *this == v6Loopback || inNetwork(v4Loopback, kMappedPrefixBits + 8);
}

}  // namespace client
