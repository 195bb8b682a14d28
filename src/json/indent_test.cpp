/*
 * Compares whole outputs of Indent, so a changed byte in a token or a misplaced blank fails.
 */
#include "json/indent.h"

#include <gtest/gtest.h>

namespace json {
namespace {

TEST(Indent, KeepsEveryTokenAsWritten) {
  // The string holds {,:} and an escaped quote, which must not affect the layout.
  EXPECT_EQ(Indent(R"({"a":1.0,"b":[1e2,-0,123456789012345678901234567890],"s":"x\u00e9\"\\ {,:}","e":{},"l":[]})"),
            "{\n  \"a\": 1.0,\n  \"b\": [\n    1e2,\n    -0,\n    123456789012345678901234567890\n  ],\n"
            "  \"s\": \"x\\u00e9\\\"\\\\ {,:}\",\n  \"e\": {},\n  \"l\": []\n}");
  EXPECT_EQ(Indent(" \n true "), "true");
  EXPECT_EQ(Indent("[ ]"), "[]");
  EXPECT_EQ(Indent("{ \"data\" : null }"), "{\n  \"data\": null\n}");
}

}  // namespace
}  // namespace json
