/*
 * Runs lookupSum over small lists that all look for the same archive name, varying the spacing,
 * the digest and the name one at a time.
 */
#include "cli/update/checksums.h"

#include <gtest/gtest.h>

namespace update {
namespace {

const std::string kSum(64, 'a');
// Differs from kSum, so a digest taken from the wrong line shows up as a failure.
const std::string kOther(64, 'b');
constexpr char kName[] = "ruvelo_v1.2.3_linux_amd64.tar.gz";

// The rows that want nullopt each break one rule: a digest of 65 characters, a third field, a
// second "*", a longer name, a directory before the name, or another archive's line alone.
TEST(LookupSum, FindsTheArchivesLine) {
  const struct {
    std::string list;
    std::optional<std::string> want;
  } cases[] = {
      {kSum + "  " + kName + "\n", kSum},
      {kSum + " *" + kName + "\n", kSum},           // binary-mode marker
      {std::string(64, 'A') + "  " + kName, kSum},  // upper case, no final line feed
      {kSum + "\t" + kName + "\r\n", kSum},
      {"  " + kSum + "   " + kName + "  \n", kSum},
      {kOther + "  ruvelo_v1.2.3_linux_arm64.tar.gz\n" + kSum + "  " + kName + "\n", kSum},
      {kSum + "  " + kName + "\n" + kOther + "  " + kName + "\n", kSum},            // the first line wins
      {"abc123  " + std::string(kName) + "\n" + kSum + "  " + kName + "\n", kSum},  // short digest skipped
      {kSum + "a  " + kName + "\n", std::nullopt},
      {kSum + "  " + kName + " extra\n", std::nullopt},
      {kSum + "  **" + kName + "\n", std::nullopt},
      {kSum + "  " + kName + ".sig\n", std::nullopt},
      {kSum + "  dist/" + kName + "\n", std::nullopt},
      {kOther + "  ruvelo_v1.2.3_linux_arm64.tar.gz\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lookupSum(c.list, kName), c.want) << c.list;
}

}  // namespace
}  // namespace update
