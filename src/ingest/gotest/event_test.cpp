/*
 * Checks the event decoder on single lines: known members, string escapes, skipped members and
 * malformed input. The decoded texts are views into the line or the decoder, so each test keeps
 * both alive, the line as a literal or a named string, until its last look at the event.
 */
#include "ingest/gotest/event.h"

#include <gtest/gtest.h>

#include <string>

namespace gotest {
namespace {

TEST(EventDecoder, ReadsTheKnownMembersOfATest2jsonLine) {
  // One decoder and one event serve both lines, so state carried from the first to the second
  // would show.
  eventDecoder d;
  event ev;
  ASSERT_TRUE(d.Decode(R"({"Time":"2024-05-02T10:00:00.123456+02:00","Action":"output","Package":"example.com/calc",)"
                       R"("Test":"TestDiv/by_zero","Output":"    calc_test.go:21: want \"error\", got 0\n",)"
                       R"("OutputType":"error"})",
                       &ev));
  EXPECT_EQ(ev.Action, "output");
  EXPECT_EQ(ev.Package, "example.com/calc");
  EXPECT_EQ(ev.Test, "TestDiv/by_zero");
  // This text held escapes, so it is read from the decoder's buffer; texts without them are views
  // into the line.
  EXPECT_EQ(ev.Output, "    calc_test.go:21: want \"error\", got 0\n");
  EXPECT_EQ(ev.OutputType, "error");
  // The line has no Elapsed, so the default stays.
  EXPECT_EQ(ev.Elapsed, 0);

  ASSERT_TRUE(d.Decode(R"({"ImportPath":"example.com/broken [example.com/broken.test]","Action":"fail",)"
                       R"("Elapsed":0.015,"FailedBuild":"example.com/broken [example.com/broken.test]"})",
                       &ev));
  EXPECT_EQ(ev.Test, "");  // nothing left over from the previous line
  EXPECT_EQ(ev.ImportPath, "example.com/broken [example.com/broken.test]");
  // jsonParser finds a package's compiler messages by looking up FailedBuild among import paths,
  // so the bracketed suffix must survive in both.
  EXPECT_EQ(ev.FailedBuild, ev.ImportPath);
  EXPECT_DOUBLE_EQ(ev.Elapsed, 0.015);
}

TEST(EventDecoder, DecodesTextsAsJSONDoes) {
  const struct {
    std::string line, output;
  } cases[] = {
      {R"({"Output":"tab\there\r\n"})", "tab\there\r\n"},
      {R"({"Output":"\/\\\b\f"})", "/\\\b\f"},
      {R"({"Output":"caf\u00e9 \u001b[31m"})", "café \x1b[31m"},
      {R"({"Output":"\ud83d\ude00"})", "\U0001F600"},              // a surrogate pair
      {R"({"Output":"\ud83d!"})", "\uFFFD!"},                      // a lone high surrogate
      {R"({"Output":"\ude00\ud83d\ud83d\ude00"})", "\uFFFD\uFFFD\U0001F600"},
      {"{\"Output\":\"ok \xff\xfe end\"}", "ok \uFFFD\uFFFD end"},  // invalid UTF-8
      {"{\"Output\":\"\xe2\x9c\x93 done\"}", "\u2713 done"},
      {R"({"Output":"a","Output":"b"})", "b"},
      {R"({"Output":"a","Output":null})", "a"},
      {R"({"Act\u0069on":"pass","Output":"x"})", "x"},
  };
  for (const auto& c : cases) {
    eventDecoder d;
    event ev;
    ASSERT_TRUE(d.Decode(c.line, &ev)) << c.line;
    EXPECT_EQ(ev.Output, c.output) << c.line;
  }
  // The table compares only Output, so this checks that the escaped name is really taken as Action
  // and not skipped as unknown.
  eventDecoder d;
  event ev;
  ASSERT_TRUE(d.Decode(R"({"Act\u0069on":"pass"})", &ev));
  EXPECT_EQ(ev.Action, "pass");
}

TEST(EventDecoder, IgnoresUnknownMembersWhateverTheirValue) {
  eventDecoder d;
  event ev;
  // The string "}]" inside the nested value must not close any container, and 1.5E+1 reads as 15.
  ASSERT_TRUE(d.Decode(R"( { "Extra" : {"a":[1,-2.5e3,true,false,null,{"b":"}]"}],"c":{}}, "List":[], )"
                       R"("N":-0, "Action" : "pass" , "Elapsed" : 1.5E+1 } )",
                       &ev));
  EXPECT_EQ(ev.Action, "pass");
  EXPECT_DOUBLE_EQ(ev.Elapsed, 15);
  EXPECT_TRUE(d.Decode("{}", &ev));
  // Too small to tell from zero, too large for a double, or no number at all.
  for (const char* elapsed : {"1e-400", "1e400", "-1e999", "NaN", "Infinity", "-Infinity"}) {
    const std::string line = std::string(R"({"Action":"pass","Elapsed":)") + elapsed + "}";
    // A value other than 0 beforehand proves that the 0 comes from Decode.
    ev.Elapsed = 1;
    EXPECT_TRUE(d.Decode(line, &ev)) << elapsed;
    EXPECT_EQ(ev.Elapsed, 0) << elapsed;
    EXPECT_EQ(ev.Action, "pass") << elapsed;
  }
  // Reading Action after 100000 nested arrays shows that the skip ends exactly at the value's end.
  const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"Action\":\"run\"}";
  ASSERT_TRUE(d.Decode(deep, &ev));
  EXPECT_EQ(ev.Action, "run");
}

TEST(EventDecoder, RejectsMalformedLinesAndWrongTypes) {
  const std::string lines[] = {
      "",
      "{",
      R"({"Action":"pass")",
      R"({"Action":"pa)",
      R"({"Action":"pass",})",
      R"({"Action":"pass"} x)",
      R"({"Action":"pass"}{})",
      R"({"Action" "pass"})",
      R"({Action:"pass"})",
      R"({"Action":pass})",
      R"({"Action":5})",
      R"({"Elapsed":"0.5"})",
      R"({"Elapsed":01})",
      R"({"Elapsed":1.})",
      R"({"Elapsed":.5})",
      R"({"Elapsed":-})",
      R"({"Elapsed":+1})",
      R"({"Test":["TestA"]})",
      R"({"Output":"bad \x escape"})",
      R"({"Output":"\u12g4"})",
      R"({"Output":"\u12"})",
      "{\"Output\":\"raw\ttab\"}",
      R"({"x":[1,]})",
      R"({"x":[1 2]})",
      R"({"x":{"a"}})",
      R"({"x":{"a":1,}})",
      R"({"x":[}]})",
      R"({"x":tru})",
      R"({"x":nul})",
      R"(["Action","pass"])",
      "{\"x\":" + std::string(1000, '[') + "}",
  };
  // A fresh decoder for each line keeps one rejected line from influencing the next.
  for (const std::string& line : lines) {
    eventDecoder d;
    event ev;
    EXPECT_FALSE(d.Decode(line, &ev)) << line;
  }
}

}  // namespace
}  // namespace gotest
