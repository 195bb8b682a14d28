/*
 * Tests the Cucumber parser on documents held in strings. One report covers backgrounds, hooks,
 * outlines and features, and a table of malformed documents checks the error messages and their
 * byte offsets.
 */
#include "ingest/cucumber/cucumber.h"

#include <gtest/gtest.h>

#include <string>

#include "ingest/report/testing.h"

namespace cucumber {
namespace {

// Names are qualified with the feature unless a test asks otherwise.
base::Result<report::Report> parse(std::string document, bool qualify = true) {
  base::StringReader in(std::move(document));
  return Parse(in, qualify);
}

// The result is pasted in as raw JSON, and keyword and name are not escaped, so they must not
// contain quotes or backslashes.
std::string step(std::string_view keyword, std::string_view name, int line, std::string_view result) {
  return "{\"keyword\":\"" + std::string(keyword) + "\",\"name\":\"" + std::string(name) +
         "\",\"line\":" + std::to_string(line) + ",\"result\":" + std::string(result) + "}";
}

// Cucumber-JVM reports a background before each scenario it ran for, and
// hooks beside the steps.
const std::string kReport = "[{\"uri\":\"features/split.feature\",\"name\":\"Splitting\",\"elements\":["
                            "{\"type\":\"background\",\"name\":\"\",\"steps\":[" +
                            step("Given ", "a bill", 2, R"({"status":"passed","duration":1000000})") +
                            "]},"
                            "{\"type\":\"scenario\",\"keyword\":\"Scenario\",\"name\":\"even\",\"line\":4,"
                            "\"id\":\"splitting;even\",\"tags\":[{\"name\":\"@x\"}],\"steps\":[" +
                            step("When ", "split 3 ways", 5, R"({"status":"passed","duration":2000000})") + "," +
                            step("Then ", "it adds up", 6,
                                 R"({"status":"failed","duration":3500000,"error_message":"999 != 1000\n  at steps.js:9"})") +
                            "," + step("And ", "nothing else", 7, R"({"status":"skipped"})") +
                            "],\"after\":[{\"result\":{\"status\":\"failed\",\"error_message\":\"cleanup\"}}]},"
                            "{\"type\":\"scenario\",\"keyword\":\"Scenario Outline\",\"name\":\"shares\",\"line\":13,"
                            "\"steps\":[" +
                            step("Then ", "each pays", 10, R"({"status":"undefined"})") +
                            "]},"
                            "{\"type\":\"scenario\",\"keyword\":\"Scenario\",\"name\":\"empty\",\"line\":20}"
                            "]},"
                            "{\"uri\":\"features/other.feature\",\"name\":\"Other\",\"elements\":[{\"name\":\"ok\",\"line\":3,"
                            "\"steps\":[" +
                            step("Given ", "x", 4, R"({"status":"passed","duration":1.5e6})") + "]}]}]";

TEST(Cucumber, AScenarioTakesItsWorstStepAndItsErrors) {
  base::Result<report::Report> r = parse(kReport);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  // The duration is 1 ms from the background plus 2 and 3.5 ms from the steps, 6.5 in all and cut
  // to 6. The hook has no line, so its title shows none.
  report::Result even{"Splitting.even", "failed",
                      "Then it adds up (line 6): failed\n999 != 1000\n  at steps.js:9\nafter hook: failed\ncleanup\n", 6};
  // Where counts from 1: this is the first entry of Locations.
  even.Where = 1;
  // The background is used up by "even" and adds nothing to "shares", whose undefined step makes
  // it skipped. A scenario without steps passes, and a duration written as 1.5e6 is read like an
  // integer.
  EXPECT_EQ(r->Results, (std::vector<report::Result>{
                            even,
                            {"Splitting.shares (line 13)", "skipped", "", 0},
                            {"Splitting.empty", "passed", "", 0},
                            {"Other.ok", "passed", "", 1},
                        }));
  EXPECT_EQ(r->Locations, (std::vector<report::Location>{{"features/split.feature", 6}}));

  r = parse(kReport, false);
  ASSERT_TRUE(r.ok());
  // Without the feature's name the outline row below still keeps its line.
  EXPECT_EQ(r->Results[0].Identifier, "even");
  EXPECT_EQ(r->Results[1].Identifier, "shares (line 13)");
}

TEST(Cucumber, WhatIsNoReportIsAnErrorWithItsPlace) {
  const struct {
    std::string document, error;
  } cases[] = {
      {"{\"uri\":\"a\"}", "the report is not an array of features"},
      {"\"text\"", "the report is not an array of features"},
      {kReport.substr(0, 100), "JSON syntax error at byte 100: "},
      {"[{\"elements\":[}]", "JSON syntax error at byte 14: "},
      {"[] []", "JSON syntax error at byte 3: "},
  };
  // Offsets count from 0: the stray "}" is byte 14, the second array starts at byte 3, and a
  // report cut to 100 bytes fails just past its end, at 100.
  for (const auto& c : cases) {
    base::Result<report::Report> r = parse(c.document);
    ASSERT_FALSE(r.ok()) << c.document;
    // Only the beginning is compared, because the parser's own wording follows the offset.
    EXPECT_TRUE(r.error().Message().starts_with(c.error)) << r.error().Message();
  }
  // An empty array is a valid report without results, and white space around it is allowed.
  base::Result<report::Report> r = parse(" [ ] ");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->Results.empty());
}

}  // namespace
}  // namespace cucumber
