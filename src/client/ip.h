// IP addresses as written in URLs and in NO_PROXY lists.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace client {

// An IPv4 address is held in its IPv6-mapped form (::ffff:a.b.c.d), so
// both spellings of one address compare equal.
struct IPAddress {
  std::array<unsigned char, 16> bytes{};

  bool isLoopback() const;
  // Whether the first bits bits equal those of network's.
  bool inNetwork(const IPAddress& network, int bits) const;
  bool operator==(const IPAddress&) const = default;
};

// Dotted-decimal IPv4 or IPv6 text without brackets or zone; nothing for
// anything else (host names included).
std::optional<IPAddress> ParseIP(std::string_view text);

// "10.0.0.0/8", "fe80::/10": the network and its prefix length counted on
// the IPv6-mapped form (an IPv4 /8 is /104).
std::optional<std::pair<IPAddress, int>> ParseCIDR(std::string_view text);

}  // namespace client
