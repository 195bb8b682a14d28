/*
 * Checks that Parse turns an NUnit 3 document into the expected results, locations and errors. The
 * sample run kRun mixes nesting depths, outcomes and durations, and is parsed twice, with full
 * names and with bare ones. Two small documents cover a wrong root and mismatched tags.
 */
#include "ingest/nunit/nunit.h"

#include <gtest/gtest.h>

#include <string>

#include "ingest/report/testing.h"

namespace nunit {
namespace {

// The reader lives only for this call; the report can outlast it, since its identifiers and
// outputs are owned strings and each Status points at a constant.
base::Result<report::Report> parse(std::string document, bool qualify = true) {
  base::StringReader in(std::move(document));
  return Parse(in, qualify);
}

// Splits has a message both in its failure and in an assertion; only the failure's belongs in the
// output. The duration "x" is no number and reads as 0.
constexpr std::string_view kRun = R"xml(<test-run id="0" result="Failed">
  <test-case name="Outside" fullname="Outside" result="Passed" duration="1"/>
  <test-suite type="Assembly" name="Tally.Tests.dll">
    <test-suite type="TestFixture" name="CalcTests" fullname="Tally.CalcTests">
      <test-case name="Adds" fullname="Tally.CalcTests.Adds" result="Passed" duration="0.012">
        <output>not kept for a pass</output>
      </test-case>
      <test-case name="Splits(3)" fullname="Tally.CalcTests.Splits(3)" result="Failed" label="Error" duration="0.104">
        <failure>
          <message><![CDATA[System.DivideByZeroException : Attempted to divide by zero.]]></message>
          <stack-trace><![CDATA[   at Tally.CalcTests.Splits() in /src/CalcTests.cs:line 21]]></stack-trace>
        </failure>
        <output><![CDATA[parts: 333
]]></output>
        <assertions><assertion result="Failed"><message>not the failure itself</message></assertion></assertions>
      </test-case>
      <test-case name="Asserts" fullname="Tally.CalcTests.Asserts" result="Failed" duration="x">
        <failure><message>Expected: 2 But was: 3</message></failure>
      </test-case>
      <test-case name="Later" fullname="Tally.CalcTests.Later" result="Skipped" label="Ignored"/>
      <test-case name="Maybe" fullname="Tally.CalcTests.Maybe" result="Inconclusive"/>
      <test-case name="Warns" fullname="Tally.CalcTests.Warns" result="Warning"/>
    </test-suite>
  </test-suite>
</test-run>
)xml";

TEST(NUnit, EveryTestCaseWhereverItsSuitesNestIt) {
  base::Result<report::Report> r = parse(std::string(kRun));
  ASSERT_TRUE(r.ok()) << r.error().Message();
  // The label comes first, then message and trace, which lose only line feeds at their ends, so
  // the frame keeps its three leading spaces.
  report::Result splits{"Tally.CalcTests.Splits(3)", "failed",
                        "Error:\n"
                        "System.DivideByZeroException : Attempted to divide by zero.\n"
                        "   at Tally.CalcTests.Splits() in /src/CalcTests.cs:line 21\n"
                        "--- output ---\nparts: 333\n",
                        104};
  // 1 + the index in Locations; no other failure here has a trace, so the table has one entry.
  splits.Where = 1;
  EXPECT_EQ(r->Results, (std::vector<report::Result>{
                            {"Outside", "passed", "", 1000},
                            {"Tally.CalcTests.Adds", "passed", "", 12},
                            splits,
                            {"Tally.CalcTests.Asserts", "failed", "Expected: 2 But was: 3\n", 0},
                            {"Tally.CalcTests.Later", "skipped", "", 0},
                            {"Tally.CalcTests.Maybe", "skipped", "", 0},
                            {"Tally.CalcTests.Warns", "passed", "", 0},
                        }));
  EXPECT_EQ(r->Locations, (std::vector<report::Location>{{"/src/CalcTests.cs", 21}}));

  r = parse(std::string(kRun), false);
  ASSERT_TRUE(r.ok());
  // Results keep the document's order, so index 2 is Splits, after Outside and Adds.
  EXPECT_EQ(r->Results[2].Identifier, "Splits(3)");
}

TEST(NUnit, OtherRootsAndBrokenDocumentsAreErrors) {
  base::Result<report::Report> r = parse("<test-results/>");  // NUnit 2's root
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "root element is <test-results>, want <test-run>");
  // The test-run tag takes 10 bytes and the test-case tag 36, so the mismatched end tag begins at
  // offset 46.
  r = parse("<test-run><test-case name=\"a\" result=\"Passed\"></test-run>");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "XML syntax error at byte 46: start-end tags mismatch");
}

}  // namespace
}  // namespace nunit
