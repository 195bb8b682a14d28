/*
 * Pins DiffTexts down to exact output: the unified text is compared byte for byte, and the line
 * list by its ops and numbers. The cases cover empty input, context, hunk splitting and a missing
 * final line feed, so a change to the algorithm that picks another equally short difference can
 * fail here too.
 */
#include "mock/diff.h"

#include <gtest/gtest.h>

namespace mock {
namespace {

TEST(DiffTexts, EqualTextsGiveNoUnifiedText) {
  const TextDiff d = DiffTexts("a\nb\n", "a\nb\n", "old", "new");
  EXPECT_EQ(d.unified, "");
  ASSERT_EQ(d.lines.size(), 2u);
  EXPECT_EQ(d.lines[1].Op, "equal");
  EXPECT_EQ(d.lines[1].Old, 2);
  EXPECT_EQ(d.lines[1].New, 2);
}

TEST(DiffTexts, UnifiedForm) {
  struct Case {
    const char* name;
    std::string before, after, want;
  };
  // Two changes share a hunk when at most six equal lines, twice the context, lie between them.
  // Five do so in the last case; the ten in the case before it split the hunk.
  const Case cases[] = {
      {"one changed line with context", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nfive\n6\n7\n8\n9\n",
       "--- old\n+++ new\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
      {"insertion into an empty text", "", "x\ny\n", "--- old\n+++ new\n@@ -0,0 +1,2 @@\n+x\n+y\n"},
      {"single-line ranges leave out the count", "a\n", "b\n", "--- old\n+++ new\n@@ -1 +1 @@\n-a\n+b\n"},
      {"a missing final line feed is marked", "a\nb", "a\nb\n",
       "--- old\n+++ new\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"distant changes make two hunks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n",
       "one\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\ntwelve\n",
       "--- old\n+++ new\n@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -9,4 +9,4 @@\n 9\n 10\n 11\n-12\n+twelve\n"},
      {"close changes share a hunk", "1\n2\n3\n4\n5\n6\n7\n", "one\n2\n3\n4\n5\n6\nseven\n",
       "--- old\n+++ new\n@@ -1,7 +1,7 @@\n-1\n+one\n 2\n 3\n 4\n 5\n 6\n-7\n+seven\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiffTexts(c.before, c.after, "old", "new").unified, c.want) << c.name;
  }
}

TEST(DiffTexts, LinesNumberBothSides) {
  const TextDiff d = DiffTexts("a\nb\nc\n", "a\nc\nd\n", "old", "new");
  std::string ops;
  for (const auto& l : d.lines)
    ops += l.Op + ":" + l.Text + ":" + std::to_string(l.Old) + ":" + std::to_string(l.New) + " ";
  // A 0 marks the side on which a line does not exist.
  EXPECT_EQ(ops, "equal:a:1:1 delete:b:2:0 equal:c:3:2 insert:d:0:3 ");
}

}  // namespace
}  // namespace mock
