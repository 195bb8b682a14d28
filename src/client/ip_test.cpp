/*
 * Checks the parsers on accepted and rejected text, and the loopback and prefix tests at the edges
 * of their ranges.
 */
#include "client/ip.h"

#include <gtest/gtest.h>

namespace client {
namespace {

TEST(IP, ParsesAndClassifiesAddresses) {
  EXPECT_TRUE(ParseIP("127.0.0.1")->isLoopback());
  EXPECT_TRUE(ParseIP("127.255.0.2")->isLoopback());
  EXPECT_TRUE(ParseIP("::1")->isLoopback());
  EXPECT_TRUE(ParseIP("::ffff:127.0.0.1")->isLoopback());
  EXPECT_FALSE(ParseIP("128.0.0.1")->isLoopback());
  EXPECT_FALSE(ParseIP("::2")->isLoopback());
  EXPECT_EQ(*ParseIP("::ffff:10.0.0.1"), *ParseIP("10.0.0.1"));
  EXPECT_FALSE(ParseIP("localhost"));
  // The short form is refused: IPv4 text needs all four parts.
  EXPECT_FALSE(ParseIP("127.1"));
  EXPECT_FALSE(ParseIP("[::1]"));
}

TEST(IP, MatchesNetworks) {
  const auto v4 = ParseCIDR("10.0.0.0/8");
  ASSERT_TRUE(v4);
  EXPECT_TRUE(ParseIP("10.200.3.4")->inNetwork(v4->first, v4->second));
  EXPECT_FALSE(ParseIP("11.0.0.1")->inNetwork(v4->first, v4->second));
  const auto v6 = ParseCIDR("fe80::/10");
  ASSERT_TRUE(v6);
  EXPECT_TRUE(ParseIP("fe80::1")->inNetwork(v6->first, v6->second));
  // Under the /10 mask the second byte gives 0x80 for fe80 but 0xc0 for fec0.
  EXPECT_FALSE(ParseIP("fec0::1")->inNetwork(v6->first, v6->second));
  // 33 exceeds the 32 bits of an IPv4 address.
  EXPECT_FALSE(ParseCIDR("10.0.0.0/33"));
  EXPECT_FALSE(ParseCIDR("10.0.0.0"));
  EXPECT_FALSE(ParseCIDR("example.com/8"));
}

}  // namespace
}  // namespace client
