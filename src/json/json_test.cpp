/*
 * Feeds the parser malformed, oversized and badly encoded text and compares exact messages and
 * repaired strings. Parse and Check run on the same failing inputs, so a difference in wording or
 * cause between them shows up here. The UTF-8 cases call the repair and validity functions
 * directly.
 */
#include "json/json.h"

#include <gtest/gtest.h>

#include <string>

#include "json/utf8.h"

namespace json {
namespace {

TEST(Parse, OutsideInputFailsWithAMessageNeverAnException) {
  const struct {
    std::string text, message;
  } cases[] = {
      {R"({"data": 1e999999})", "invalid JSON: number overflow parsing '1e999999'"},
      {"-1e400", "invalid JSON: number overflow parsing '-1e400'"},
      {"{\"a\":", "invalid JSON: parse error at line 1, column 6: syntax error while parsing value - unexpected end of "
                  "input; expected '[', '{', or a literal"},
      {std::string(kMaxDepth + 1, '['), "invalid JSON: more than 10000 levels of nesting"},
      {std::string(1 << 20, '['), "invalid JSON: more than 10000 levels of nesting"},
      {[] {
         // Opens 200000 objects and closes none: the depth limit must stop the parse before the
         // missing end is noticed, and must count objects as it does lists.
         std::string objects;
         for (int i = 0; i < 200000; ++i) objects += "{\"a\":";
         return objects;
       }(),
       "invalid JSON: more than 10000 levels of nesting"},
  };
  for (const auto& c : cases) {
    base::Result<Document> doc = Parse(c.text);
    ASSERT_FALSE(doc.ok()) << c.text.substr(0, 40);
    EXPECT_EQ(doc.error().Message(), c.message);
    // A check without building says the same, and tells depth apart.
    const base::Error checked = Check(c.text);
    EXPECT_EQ(checked.Message(), c.message);
    // Tells the depth error by identity, so the other messages must come from a different cause.
    EXPECT_EQ(checked.Is(ErrTooDeep()), c.message.ends_with("levels of nesting")) << c.message;
    EXPECT_EQ(doc.error().Is(ErrTooDeep()), c.message.ends_with("levels of nesting")) << c.message;
  }
  // Exactly kMaxDepth levels pass, while the case above with one more is refused.
  std::string deepest = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
  EXPECT_TRUE(Parse(deepest).ok());
  EXPECT_FALSE(Check(deepest));
}

TEST(Parse, BytesThatAreNotUTF8ReadAsReplacementCharacters) {
  // E9 is followed by a space and gives one replacement; E2 82 is a cut-off character and gives
  // one for both bytes; the last four bytes are well-formed and stay.
  base::Result<Document> doc = Parse("{\"title\": \"caf\xE9 \xE2\x82 ok \xF0\x9F\x98\x80\", \"n\": 1}");
  ASSERT_TRUE(doc.ok()) << doc.error().Message();
  EXPECT_EQ((*doc)["title"], "caf\uFFFD \uFFFD ok \U0001F600");
  // Outside a string a bad byte is still bad JSON.
  EXPECT_FALSE(Parse("{\"a\": 1\xFF}").ok());
}

TEST(UTF8, EachIllFormedSequenceBecomesOneReplacement) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\x80z", "a\uFFFDz"},              // a lone continuation byte
      {"\xE2\x82z", "\uFFFDz"},             // a truncated character: one replacement
      {"\xE2\x82", "\uFFFD"},               // truncated at the end
      {"\xC0\xAF", "\uFFFD\uFFFD"},         // an overlong form
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xFE\xFF", "\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RepairUTF8(c.in), c.out) << c.in;
    // Text counts as valid exactly when the repair leaves it unchanged.
    EXPECT_EQ(ValidUTF8(c.in), c.in == c.out) << c.in;
  }
}

}  // namespace
}  // namespace json
