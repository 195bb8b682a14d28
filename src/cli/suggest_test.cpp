#include "cli/suggest.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(Suggest, NamesTheNearestOrTheOnlyLongerName) {
  const std::vector<std::string> commands = {"campaign", "capability", "whoami", "version", "update", "utest"};
  const std::vector<std::string> verbs = {"list", "show", "status", "create"};
  const struct {
    std::string typed;
    const std::vector<std::string>& names;
    std::optional<std::string> want;
  } cases[] = {
      {"whoam", commands, "whoami"},      // a unique prefix
      {"campain", commands, "campaign"},  // a letter left out
      {"shwo", verbs, "show"},            // neighbours swapped
      {"stauts", verbs, "status"},
      {"lsit", verbs, "list"},
      {"ca", commands, std::nullopt},     // a prefix of two names
      {"u", commands, std::nullopt},
      {"xyz", commands, std::nullopt},    // nothing within reach
      {"ab", verbs, std::nullopt},        // too short for two edits
      {"", verbs, std::nullopt},
      {"verison", commands, "version"},
  };
  for (const auto& c : cases) EXPECT_EQ(Suggest(c.typed, c.names), c.want) << c.typed;
}

TEST(Suggest, HintLine) { EXPECT_EQ(DidYouMean("whoami"), "ruvelo: did you mean \"whoami\"?\n"); }

}  // namespace
}  // namespace cli
