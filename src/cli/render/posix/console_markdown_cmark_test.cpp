/*
 * Compares the exact text that ConsoleMarkdown and ConsoleQuoted return for literal inputs. The
 * first test runs without colour and fixes the layout, the second adds terminal escapes, and the
 * last covers a narrow width and the quote gutter. Whole strings are compared, so one changed
 * blank line or trailing blank fails.
 */
#include "cli/render/console_markdown.h"

#include <gtest/gtest.h>

namespace render {
namespace {

TEST(ConsoleMarkdown, LayoutWithoutColour) {
  const ConsoleStyle plain{.color = false, .width = 80};
  const struct {
    std::string markdown, want;
  } cases[] = {
      {"# FR-2 Split by shares\n\n- **Kind:** requirement\n- **Status:** In Progress\n",
       "FR-2 Split by shares\n════════════════════\n\n• Kind: requirement\n• Status: In Progress\n"},
      {"## Definition of done\n\n_none_\n", "Definition of done\n──────────────────\n\nnone\n"},
      {"### Small\n\ntext with `code` and a [link](https://x.example)\n",
       "Small\n\ntext with `code` and a link (https://x.example)\n"},
      {"| ID | Title |\n| --- | --- |\n| DF-1 | Rounding |\n| DF-12 | A \\| bar |\n",
       "ID     Title\n─────  ────────\nDF-1   Rounding\nDF-12  A | bar\n"},
      {"| N | Name |\n| ---: | :---: |\n| 1 | ab |\n| 100 | abcd |\n",
       "  N  Name\n───  ────\n  1   ab\n100  abcd\n"},
      {"1. one\n2. two\n   - nested\n", "1. one\n2. two\n   • nested\n"},
      {"- loose\n\n- items\n", "• loose\n\n• items\n"},
      {"```go\nfunc f() {}\n  x\n```\n", "    func f() {}\n      x\n"},
      {"> quoted\n> lines\n", "│ quoted lines\n"},
      {"a  \nhard break\n", "a\nhard break\n"},
      {"", ""},
  };
  // The input is streamed after the comparison, so a failure shows which case it came from.
  for (const auto& c : cases) EXPECT_EQ(ConsoleMarkdown(c.markdown, plain), c.want) << c.markdown;
}

TEST(ConsoleMarkdown, ColourMarksStrongEmphasisAndCode) {
  const ConsoleStyle colour{.color = true, .width = 80};
  // Code 22 ends both bold and faint, and 23 ends italics, so each span closes only its own kind
  // of style.
  EXPECT_EQ(ConsoleMarkdown("**Kind:** *x* `y`\n", colour), "\x1b[1mKind:\x1b[22m \x1b[3mx\x1b[23m \x1b[2my\x1b[22m\n");
  // The rule under a heading is as wide as its text, not its escapes.
  EXPECT_EQ(ConsoleMarkdown("## **a**b\n", colour), "\x1b[1m\x1b[1ma\x1b[22mb\x1b[22m\n──\n");
  // A table's columns align on what shows.
  EXPECT_EQ(ConsoleMarkdown("| A | B |\n| - | - |\n| **x** | y |\n", colour),
            "\x1b[1mA\x1b[22m  \x1b[1mB\x1b[22m\n─  ─\n\x1b[1mx\x1b[22m  y\n");
}

TEST(ConsoleMarkdown, RulesFitTheWidthAndQuotedTextHasAGutter) {
  // The ten-character heading stays whole at width 4; only the rule stops at four.
  EXPECT_EQ(ConsoleMarkdown("# abcdefghij\n", {.color = false, .width = 4}), "abcdefghij\n════\n");
  // The Markdown marks stay as written, and an empty line gets the bar with no blank after it.
  EXPECT_EQ(ConsoleQuoted("# Title\n\ntext\n", {.color = false}), "│ # Title\n│\n│ text\n");
}

}  // namespace
}  // namespace render
