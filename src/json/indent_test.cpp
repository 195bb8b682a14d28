/*
 * Compares whole outputs of WriteIndented with the expected text, first for small inputs through a
 * string writer, then for an output of about two million bytes through a writer that counts its
 * calls.
 */
#include "json/indent.h"

#include <gtest/gtest.h>

namespace json {
namespace {

std::string indented(std::string_view text) {
  base::StringWriter w;
  // An error tests as true, so this expects that there is none.
  EXPECT_FALSE(WriteIndented(w, text));
  return w.str();
}

TEST(Indent, KeepsEveryTokenAsWritten) {
  EXPECT_EQ(indented(R"({"a":1.0,"b":[1e2,-0,123456789012345678901234567890],"s":"x\u00e9\"\\ {,:}","e":{},"l":[]})"),
            "{\n  \"a\": 1.0,\n  \"b\": [\n    1e2,\n    -0,\n    123456789012345678901234567890\n  ],\n"
            "  \"s\": \"x\\u00e9\\\"\\\\ {,:}\",\n  \"e\": {},\n  \"l\": []\n}");
  EXPECT_EQ(indented(" \n true "), "true");
  EXPECT_EQ(indented("[ ]"), "[]");
  EXPECT_EQ(indented("{ \"data\" : null }"), "{\n  \"data\": null\n}");
}

// Output many times the size of what is held at once, and a text longer
// than that: written in pieces, the same as at once.
TEST(Indent, WritesLongOutputInPieces) {
  struct pieces : base::Writer {
    std::string text;
    size_t writes = 0;
    base::Error Write(std::string_view data) override {
      text.append(data);
      ++writes;
      return {};
    }
  };
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  const std::string longText = "\"" + std::string(200 * 1024, 'x') + "\"";
  const std::string input = "[" + deep + "," + longText + "]";
  pieces w;
  ASSERT_FALSE(WriteIndented(w, input));
  // The indentation of the nested lists alone fills about thirty pieces of 64 KiB.
  EXPECT_GT(w.writes, 10u);
  std::string want = "[";
  // The nested lists stand inside the outer one, at levels 1 to 1000; the innermost is empty and
  // closes on its own line.
  for (size_t d = 1; d <= 1000; ++d) want += "\n" + std::string(2 * d, ' ') + "[";
  want += "]";
  for (size_t d = 999; d >= 1; --d) want += "\n" + std::string(2 * d, ' ') + "]";
  want += ",\n  " + longText + "\n]";
  EXPECT_EQ(w.text, want);
}

}  // namespace
}  // namespace json
