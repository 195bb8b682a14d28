#include "base/text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Quote, EscapesOnlyWhatIsNotPrintable) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"tab\tnew\nline\r", R"("tab\tnew\nline\r")"},
      {"\a\b\f\v", R"("\a\b\f\v")"},
      {std::string("nul\0x", 5), R"("nul\x00x")"},
      {"\x1b[0m", R"("\x1b[0m")"},
      {"\x7f", R"("\x7f")"},
      {"grüße — ☃ 日本", "\"grüße — ☃ 日本\""},
      {"\xff\xfe", R"("\xff\xfe")"},
      {"\xc3", R"("\xc3")"},
      {"nbsp\u00a0", R"("nbsp\u00a0")"},
      {"zero\u200bwidth", R"("zero\u200bwidth")"},
      {"  blanks  ", R"("  blanks  ")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.in;
}

TEST(EscapeControls, ShowsControlsAndStrayBytesKeepsTheRest) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {"plain \"text\" with back\\slash, grüße — ☃ 日本 \u00a0", "plain \"text\" with back\\slash, grüße — ☃ 日本 \u00a0"},
      {"lines\n\tindented\r\nCRLF\r\n", "lines\n\tindented\r\nCRLF\r\n"},
      {"\x1b[2K\x1b]0;title\x07", R"(\x1b[2K\x1b]0;title\x07)"},
      {"Approved\rby the owner\r", R"(Approved\x0dby the owner\x0d)"},
      {std::string("nul\0 bs\b del\x7f", 13), R"(nul\x00 bs\x08 del\x7f)"},
      {"\u009b31m \u0085 \u0080", R"(\u009b31m \u0085 \u0080)"},
      {"lone \x9b and \xff\xfe, cut \xe2\x82", R"(lone \x9b and \xff\xfe, cut \xe2\x82)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.in), c.want) << Quote(c.in);
    EXPECT_EQ(EscapeControls(EscapeControls(c.in)), c.want) << "twice: " << Quote(c.in);
  }
}

TEST(Text, TrimSpaceHandlesUnicodeSpace) {
  EXPECT_EQ(TrimSpace("  a b \t\n"), "a b");
  EXPECT_EQ(TrimSpace("\u00a0\u3000x\u2003"), "x");
  EXPECT_EQ(TrimSpace(" \n "), "");
  EXPECT_EQ(TrimSpace("\xff "), "\xff");
  // Only the ends are decoded: broken sequences there are not space.
  EXPECT_EQ(TrimSpace("x\xC2"), "x\xC2");
  // U+00A0 is a space, but a bare 0xA0 byte is an invalid sequence and so stays.
  EXPECT_EQ(TrimSpace("\xA0 x \xA0"), "\xA0 x \xA0");
  EXPECT_EQ(TrimSpace("\u2028x\u2028\u2029"), "x");
  EXPECT_EQ(TrimSpace("é "), "é");
}

TEST(Text, CaseFolding) {
  EXPECT_EQ(ToLower("Login FLOW"), "login flow");
  // The final Σ becomes σ, not ς, because each character is mapped without regard to its place in
  // the word.
  EXPECT_EQ(ToLower("ÄÖÜ Straße ΣΑΣ Жук"), "äöü straße σασ жук");
  EXPECT_EQ(ToUpper("prio ä"), "PRIO Ä");
  EXPECT_TRUE(EqualFold("Payments", "pAYMENTS"));
  EXPECT_FALSE(EqualFold("Payment", "Payments"));
  EXPECT_TRUE(ContainsFold("FR-12 Login", "fr-1"));
  EXPECT_TRUE(ContainsFold("anything", ""));
}

TEST(Text, WrapFillsLinesUpToTheWidth) {
  EXPECT_EQ(Wrap("one two three four", 10, "- ", "  "), "- one two\n  three\n  four\n");
  // Blanks in a run count once; a word wider than a line stands alone.
  EXPECT_EQ(Wrap("a  overlongword b", 6, "", ""), "a\noverlongword\nb\n");
  // Widths are counted in characters, not bytes.
  EXPECT_EQ(Wrap("äää ööö", 7, "", ""), "äää ööö\n");
}

TEST(Text, CodePointsCountsCharactersNotBytes) {
  EXPECT_EQ(CodePoints("abc"), 3u);
  // The text has seven bytes: three for the arrow, two for ä and one each for the space and b.
  EXPECT_EQ(CodePoints("→ äb"), 4u);
  EXPECT_EQ(CodePoints("\xff\xfe"), 2u);
  EXPECT_TRUE(ValidUTF8("日本"));
  // The three bytes carry the value 0xD800.
  EXPECT_FALSE(ValidUTF8("\xed\xa0\x80"));  // an encoded surrogate
  EXPECT_FALSE(ValidUTF8("\xc0\xaf"));  // overlong
}

}  // namespace
}  // namespace base
