/*
 * Runs Roff over a table of inputs and expected output, one or more per kind of escape, including
 * a byte that is not valid UTF-8.
 */
#include "docs/roff.h"

#include <gtest/gtest.h>

namespace docs {
namespace {

TEST(Roff, EscapesWhatRoffWouldInterpret) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"--body-file", "\\-\\-body\\-file"},
      {"C:\\path", "C:\\epath"},
      {"sprint name, or \"current\"", "sprint name, or \\(dqcurrent\\(dq"},
      {".ruvelo.json holds it\n'quoted' too", "\\&.ruvelo.json holds it\n\\&'quoted' too"},
      {"req … task — done", "req \\[u2026] task \\[u2014] done"},
      {"broken \xff byte", "broken \\[uFFFD] byte"},
  };
  // EXPECT_EQ lets the remaining cases run after a failure, and the input is printed to tell which
  // one failed.
  for (const auto& c : cases) EXPECT_EQ(Roff(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace docs
