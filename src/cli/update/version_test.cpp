/*
 * Pins down which texts count as versions, how one is taken apart and how two are ordered. The
 * tests are tables of literal inputs, and most failure messages carry the text concerned, so a new
 * case is usually just another entry.
 */
#include "cli/update/version.h"

#include <gtest/gtest.h>

#include <string>

namespace update {
namespace {

TEST(Valid, AcceptsReleaseVersionsOnly) {
  // "v1.2.3-01" is good because the leading-zero rule covers core numbers, not pre-release
  // identifiers. The last entry is the largest 64-bit value; one more is among the bad texts.
  for (const char* good :
       {"v1.2.3", "v1.2.3-rc.1", "v0.0.0", "v1.3.0-rc.1", "v1.2.3-0a.1-b", "v1.2.3-01", "v18446744073709551615.0.0"}) {
    EXPECT_TRUE(Valid(good)) << good;
  }
  for (const char* bad : {"1.2.3", "v1.2", "v01.2.3", "v1.02.3", "v1.2.3-", "v1.2.3-rc..1", "v1.2.3-rc.",
                          "v1.2.3+dirty", "v1.2.3-rc_1", "v1.2.3.4", "v1..3", "v1.2.x", "V1.2.3",
                          "v18446744073709551616.0.0", "v", "", "v1.2.3 ", "v-1.2.3", "v+1.2.3"}) {
    EXPECT_FALSE(Valid(bad)) << bad;
  }
}

TEST(Parse, SplitsPreReleaseAndBuildMetadata) {
  // This text has a dash in each place one may occur: before the pre-release, inside the
  // identifier "1-x" and inside the metadata.
  const auto v = parse("v1.20.300-rc.1-x.7+build.5-a");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 20u);
  EXPECT_EQ(v->patch, 300u);
  EXPECT_EQ(v->prerelease, (std::vector<std::string>{"rc", "1-x", "7"}));
  EXPECT_EQ(v->build, "build.5-a");

  // An empty metadata part is accepted; malformed metadata is not.
  ASSERT_TRUE(parse("v1.2.3+"));
  EXPECT_TRUE(parse("v1.2.3+")->build.empty());
  EXPECT_FALSE(parse("v1.2.3+a..b"));
  EXPECT_FALSE(parse("v1.2.3+a/b"));
  // A "-" after the "+" belongs to the metadata, not the pre-release.
  ASSERT_TRUE(parse("v1.2.3+dev-x"));
  EXPECT_TRUE(parse("v1.2.3+dev-x")->prerelease.empty());
}

TEST(Compare, OrdersBySemanticVersionPrecedence) {
  // A 200-character identifier followed by twelve numeric ones. The table below extends this list
  // by one entry, and also turns its final 12 into 13, so the difference shows up only at the very
  // end.
  const std::string longList = "v1.0.0-" + std::string(200, 'a') + ".1.2.3.4.5.6.7.8.9.10.11.12";
  const struct {
    std::string less, greater;
  } ordered[] = {
      {"v1.2.3-rc.1", "v1.2.3"},
      {"v1.2.3-rc.9", "v1.2.3-rc.10"},
      {"v1.2.3-rc.1", "v1.2.3-rc.1.1"},
      {"v1.2.3-1", "v1.2.3-alpha"},
      {"v1.9.9", "v1.10.0"},
      {"v1.2.3", "v1.2.4"},
      {"v1.2.3", "v2.0.0-alpha"},
      {"v1.2.3-alpha", "v1.2.3-alpha.1"},
      {"v1.2.3-alpha.beta", "v1.2.3-beta"},
      {"v1.2.3-Z", "v1.2.3-a"},
      {"v1.2.3-rc.99999999999999999999998", "v1.2.3-rc.99999999999999999999999"},
      {"v1.2.3-rc.18446744073709551615", "v1.2.3-rc.18446744073709551616"},
      {"v1.2.3-rc.99999999999999999999999", "v1.2.3-rc.100000000000000000000000"},
      {"v1.2.3-rc.99999999999999999999999", "v1.2.3-rc.a"},
      {longList, longList + ".0"},
      {longList, longList.substr(0, longList.size() - 2) + "13"},
      {"not-a-version", "v0.0.0-0"},
      {"", "v1.0.0"},
      {"1.2.3", "v0.0.1"},
      {"abc", "abd"},
      {"v1.2.3+dev", "v1.2.4"},
  };
  for (const auto& [less, greater] : ordered) {
    // Each pair is compared both ways round, so a result that ignores the argument order cannot
    // pass.
    EXPECT_EQ(Compare(less, greater), -1) << less << " < " << greater;
    EXPECT_EQ(Compare(greater, less), 1) << greater << " > " << less;
  }

  // Equal here means equal rank, not equal text: metadata is ignored, and rc.01 has the same value
  // as rc.1.
  const struct {
    const char *a, *b;
  } equal[] = {
      {"v1.2.3+a", "v1.2.3+b"},       {"v1.2.3", "v1.2.3+dirty"}, {"v1.2.3-rc.01", "v1.2.3-rc.1"},
      {"v1.2.3-rc.1", "v1.2.3-rc.1"}, {"junk", "junk"},
  };
  for (const auto& [a, b] : equal) EXPECT_EQ(Compare(a, b), 0) << a << " == " << b;
}

TEST(CmpIdentifier, NumericBeforeTextAndByValue) {
  EXPECT_EQ(cmpIdentifier("2", "10"), -1);
  EXPECT_EQ(cmpIdentifier("007", "7"), 0);
  EXPECT_EQ(cmpIdentifier("0", "00"), 0);
  // Thirty digits do not fit in 64 bits, so a conversion to an integer would fail or lose the
  // difference in the last digit.
  EXPECT_EQ(cmpIdentifier("123456789012345678901234567890", "123456789012345678901234567891"), -1);
  // "1a" contains a letter and so counts as text, which ranks above a number however large.
  EXPECT_EQ(cmpIdentifier("99", "1a"), -1);
  EXPECT_EQ(cmpIdentifier("1a", "99"), 1);
  EXPECT_EQ(cmpIdentifier("rc", "beta"), 1);
  EXPECT_EQ(cmpIdentifier("a-1", "a-1"), 0);
}

}  // namespace
}  // namespace update
