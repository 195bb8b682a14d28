/*
 * Checks address parsing, loopback detection and network matching through the public functions.
 * Parsed bytes are written back as eight hex groups, so a table can compare results as text, and
 * the network test feeds ParseCIDR's pair straight into inNetwork.
 */
#include "client/ip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
  EXPECT_FALSE(ParseIP("127.1"));
  // Brackets belong to the URL around an address, so the caller has to strip them first.
  EXPECT_FALSE(ParseIP("[::1]"));
}

TEST(IP, ReadsTheTextFormsOfAddresses) {
  struct Case {
    std::string text;
    // The address in IPv6 text with every group written out; "" when the
    // text is no address.
    std::string full;
  };
  const std::vector<Case> cases = {
      {"1.2.3.4", "0:0:0:0:0:ffff:102:304"},
      {"255.255.255.255", "0:0:0:0:0:ffff:ffff:ffff"},
      {"0.0.0.0", "0:0:0:0:0:ffff:0:0"},
      {"::", "0:0:0:0:0:0:0:0"},
      {"1::", "1:0:0:0:0:0:0:0"},
      {"fe80::1:2", "fe80:0:0:0:0:0:1:2"},
      {"2001:DB8:0:0:1:0:0:1", "2001:db8:0:0:1:0:0:1"},
      {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
      {"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8"},
      {"::ffff:1.2.3.4", "0:0:0:0:0:ffff:102:304"},
      {"64:ff9b::10.0.0.1", "64:ff9b:0:0:0:0:a00:1"},
      {"256.1.1.1", ""},
      {"1.2.3", ""},
      {"1.2.3.4.5", ""},
      {"01.2.3.4", ""},
      {"1.2.3.4 ", ""},
      {"", ""},
      {":", ""},
      {":::", ""},
      {"1:2", ""},
      {"1::2::3", ""},
      {":1::2", ""},
      {"1:", ""},
      {"12345::1", ""},
      {"1:2:3:4:5:6:7:8:9", ""},
      {"1:2:3:4:5:6:7:8::", ""},
      {"::1.2.3.4:5", ""},
      {"g::1", ""},
      {"fe80::1%eth0", ""},
  };
  for (const Case& c : cases) {
    const std::optional<IPAddress> ip = ParseIP(c.text);
    std::string full;
    // A refused text leaves full empty, which is what the table holds for it, so one comparison
    // serves both outcomes.
    if (ip) {
      for (int i = 0; i < 16; i += 2) {
        char group[8];
        std::snprintf(group, sizeof group, "%s%x", i == 0 ? "" : ":", ip->bytes[i] * 256 + ip->bytes[i + 1]);
        full += group;
      }
    }
    EXPECT_EQ(full, c.full) << c.text;
  }
}

TEST(IP, MatchesNetworks) {
  const auto v4 = ParseCIDR("10.0.0.0/8");
  // Stops the test here if parsing failed, since the lines below dereference the result.
  ASSERT_TRUE(v4);
  EXPECT_TRUE(ParseIP("10.200.3.4")->inNetwork(v4->first, v4->second));
  EXPECT_FALSE(ParseIP("11.0.0.1")->inNetwork(v4->first, v4->second));
  const auto v6 = ParseCIDR("fe80::/10");
  ASSERT_TRUE(v6);
  EXPECT_TRUE(ParseIP("fe80::1")->inNetwork(v6->first, v6->second));
  // fe80 and fec0 share their first byte; under the /10 mask the second bytes give 0x80 and 0xc0.
  EXPECT_FALSE(ParseIP("fec0::1")->inNetwork(v6->first, v6->second));
  // 33 would be a valid IPv6 length, but the limit is 32 when the address has no colon.
  EXPECT_FALSE(ParseCIDR("10.0.0.0/33"));
  EXPECT_FALSE(ParseCIDR("10.0.0.0"));
  EXPECT_FALSE(ParseCIDR("example.com/8"));
}

}  // namespace
}  // namespace client
