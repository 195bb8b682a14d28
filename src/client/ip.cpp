/*
 * Parses address and network text into one 16-byte form and compares addresses by their leading
 * bits. ParseCIDR builds on ParseIP and shifts IPv4 prefix lengths to match the mapped form, so
 * inNetwork needs no case per address family. isLoopback is built from the same two pieces.
 */
#include "client/ip.h"

#include <arpa/inet.h>

#include <charconv>
#include <string>

namespace client {

namespace {
constexpr int kMappedPrefixBits = 96;  // ::ffff: in front of an IPv4 address
}

std::optional<IPAddress> ParseIP(std::string_view text) {
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string s(text);
  IPAddress ip;
  unsigned char v4[4];
  if (inet_pton(AF_INET, s.c_str(), v4) == 1) {
    ip.bytes[10] = ip.bytes[11] = 0xff;
    for (int i = 0; i < 4; ++i) ip.bytes[12 + i] = v4[i];
    return ip;
  }
  if (inet_pton(AF_INET6, s.c_str(), ip.bytes.data()) == 1) return ip;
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
    // For /10 the first byte is compared whole, the second with 2 bits left: 0xff << 6, cut to a
    // byte, is 0xc0.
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
