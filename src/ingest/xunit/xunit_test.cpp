/*
 * Parses one sample run and compares the whole report with expected values: results in document
 * order, source locations and assembly errors. The same sample is then read without qualified
 * names, and a last test checks that a foreign root element is refused.
 */
#include "ingest/xunit/xunit.h"

#include <gtest/gtest.h>

#include <string>

#include "ingest/report/testing.h"

namespace xunit {
namespace {

base::Result<report::Report> parse(std::string document, bool qualify = true) {
  base::StringReader in(std::move(document));
  return Parse(in, qualify);
}

// Covers each status once, names with and without their class in front, a test lacking a time, and
// output both on a pass and on a failure. One error has a name and a type, the other a type alone.
constexpr std::string_view kRun = R"xml(<assemblies>
  <assembly name="/src/Tally.Tests.dll" total="4">
    <errors>
      <error type="test-class-cleanup" name="Tally.LedgerTests">
        <failure exception-type="System.IO.IOException">
          <message>System.IO.IOException : locked</message>
          <stack-trace>   at Tally.LedgerTests.Dispose()</stack-trace>
        </failure>
      </error>
      <error type="assembly-cleanup"><failure><message>gone</message></failure></error>
    </errors>
    <collection name="Test collection for Tally.CalcTests">
      <test name="Tally.CalcTests.Adds" type="Tally.CalcTests" method="Adds" time="0.0012345" result="Pass">
        <output>not kept for a pass</output>
      </test>
      <test name="Tally.CalcTests.Splits(parts: 3)" type="Tally.CalcTests" method="Splits" time="0.1029" result="Fail">
        <output>parts: 333</output>
        <failure exception-type="Xunit.Sdk.EqualException">
          <message>Assert.Equal() Failure</message>
          <stack-trace>   at Tally.CalcTests.Splits(Int32 parts) in /src/CalcTests.cs:line 21</stack-trace>
        </failure>
      </test>
      <test name="Rounds" type="Tally.CalcTests" method="Rounds" time="0" result="Skip"><reason>later</reason></test>
      <test name="Never" type="Tally.CalcTests" method="Never" result="NotRun"/>
    </collection>
  </assembly>
</assemblies>
)xml";

TEST(XUnit, TestsOfEveryCollectionAndTheAssemblysErrors) {
  base::Result<report::Report> r = parse(std::string(kRun));
  ASSERT_TRUE(r.ok()) << r.error().Message();
  // The output element comes before the failure in the sample, yet its section is expected after
  // the stack trace. The time of 0.1029 seconds becomes 102 milliseconds, the fraction being cut
  // off.
  report::Result splits{"Tally.CalcTests.Splits(parts: 3)", "failed",
                        "Assert.Equal() Failure\n"
                        "   at Tally.CalcTests.Splits(Int32 parts) in /src/CalcTests.cs:line 21\n"
                        "--- output ---\nparts: 333\n",
                        102};
  // The trace has one frame with a file and line, which gives the single entry expected in
  // Locations.
  splits.Where = 1;
  // The output of Adds is expected to be empty although the sample has some, as texts are kept for
  // failures alone. Never has no time attribute and gets a duration of 0.
  EXPECT_EQ(r->Results, (std::vector<report::Result>{
                            {"Tally.CalcTests.Adds", "passed", "", 1},
                            splits,
                            // Shown by method alone, the name gets its class.
                            {"Tally.CalcTests.Rounds", "skipped", "", 0},
                            {"Tally.CalcTests.Never", "skipped", "", 0},
                        }));
  EXPECT_EQ(r->Locations, (std::vector<report::Location>{{"/src/CalcTests.cs", 21}}));
  // The first label comes from name, which wins over type; the second error has no name and falls
  // back to its type. Neither text ends in a line feed.
  EXPECT_EQ(r->Errors, (std::vector<std::string>{
                           "Tally.LedgerTests: System.IO.IOException : locked\n   at Tally.LedgerTests.Dispose()",
                           "assembly-cleanup: gone",
                       }));

  // Without qualify the class is cut from Splits, while Rounds had none in front and stays as
  // written.
  r = parse(std::string(kRun), false);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->Results[1].Identifier, "Splits(parts: 3)");
  EXPECT_EQ(r->Results[2].Identifier, "Rounds");
}

// The root here is an element that is valid one level further down, so this shows that the
// position counts as well as the name.
TEST(XUnit, OtherRootsAreErrors) {
  base::Result<report::Report> r = parse("<assembly name=\"v1\"/>");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "root element is <assembly>, want <assemblies>");
}

}  // namespace
}  // namespace xunit
