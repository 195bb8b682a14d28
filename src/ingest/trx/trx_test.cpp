/*
 * Feeds TRX documents, held in strings, to trx::Parse and compares the report or the error message
 * that comes back. One sample run is read twice, with and without class qualification, and its
 * results cover a pass, failures and tests not run. The error cases are a foreign root element and
 * the same sample cut short, so an edit to its first lines moves the byte offset expected there.
 */
#include "ingest/trx/trx.h"

#include <gtest/gtest.h>

#include <string>

#include "ingest/report/testing.h"

namespace trx {
namespace {

base::Result<report::Report> parse(std::string document, bool qualify = true) {
  base::StringReader in(std::move(document));
  return Parse(in, qualify);
}

// Results first, definitions after them, as `dotnet test` writes them.
constexpr std::string_view kRun = R"xml(<?xml version="1.0" encoding="utf-8"?>
<TestRun xmlns="http://microsoft.com/schemas/VisualStudio/TeamTest/2010">
  <Results>
    <UnitTestResult testId="1" testName="Adds" duration="00:00:00.0123456" outcome="Passed">
      <Output><StdOut>not kept for a pass</StdOut></Output>
    </UnitTestResult>
    <UnitTestResult testId="2" testName="Tally.CalcTests.Splits(3)" duration="1.02:03:04.5" outcome="Failed">
      <Output>
        <StdOut>parts: 333</StdOut>
        <ErrorInfo>
          <Message>Expected 1000, got 999</Message>
          <StackTrace>   at Tally.Calc.Split() in /src/Calc.cs:line 14
   at Tally.CalcTests.Splits() in /src/CalcTests.cs:line 21</StackTrace>
        </ErrorInfo>
      </Output>
    </UnitTestResult>
    <UnitTestResult testId="3" testName="Later" duration="bad" outcome="NotExecuted"/>
    <UnitTestResult testId="4" testName="Timed" outcome="Timeout"/>
    <UnitTestResult testId="5" testName="Orphan" outcome="Inconclusive"/>
  </Results>
  <TestDefinitions>
    <UnitTest id="1"><TestMethod className="Tally.CalcTests" name="Adds"/></UnitTest>
    <UnitTest id="2"><TestMethod className="Tally.CalcTests" name="Splits"/></UnitTest>
    <UnitTest id="3"><TestMethod className="Tally.CalcTests, Tally.Tests, Version=1.0.0.0" name="Later"/></UnitTest>
    <UnitTest id="4"><TestMethod className="Tally.CalcTests" name="Timed"/></UnitTest>
  </TestDefinitions>
</TestRun>
)xml";

TEST(TRX, ResultsAreQualifiedByTheirTestMethodsClass) {
  base::Result<report::Report> r = parse(std::string(kRun));
  ASSERT_TRUE(r.ok()) << r.error().Message();
  // The name already begins with its class, so qualifying leaves it alone. The duration
  // 1.02:03:04.5 is one day and two hours, hence the 26, and comes to 93784500 ms.
  report::Result splits{"Tally.CalcTests.Splits(3)", "failed",
                        "Expected 1000, got 999\n"
                        "   at Tally.Calc.Split() in /src/Calc.cs:line 14\n"
                        "   at Tally.CalcTests.Splits() in /src/CalcTests.cs:line 21\n"
                        "--- stdout ---\nparts: 333\n",
                        ((26 * 60 + 3) * 60 + 4) * 1000 + 500};
  // Where is 1 for the report's first location, which has index 0 in Locations.
  splits.Where = 1;
  // The fraction .0123456 gives 12 ms, as digits past the third add nothing, and a duration that
  // is malformed or absent gives 0. Later's class name ends at its first comma.
  EXPECT_EQ(r->Results, (std::vector<report::Result>{
                            {"Tally.CalcTests.Adds", "passed", "", 12},
                            splits,
                            {"Tally.CalcTests.Later", "skipped", "", 0},
                            {"Tally.CalcTests.Timed", "failed", "", 0},
                            {"Orphan", "skipped", "", 0},  // no definition: nothing to qualify it by
                        }));
  // The stack trace names two source lines, but only its first frame becomes a location.
  EXPECT_EQ(r->Locations, (std::vector<report::Location>{{"/src/Calc.cs", 14}}));
  EXPECT_TRUE(r->Errors.empty());

  // Without qualification the class is cut from a name that carries it, and a bare name stays as
  // written.
  r = parse(std::string(kRun), false);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->Results[0].Identifier, "Adds");
  EXPECT_EQ(r->Results[1].Identifier, "Splits(3)");
}

TEST(TRX, OtherRootsAndBrokenDocumentsAreErrors) {
  // The first 400 bytes end inside the second UnitTestResult's start tag. The error names byte
  // 304, where that tag begins, and not the end of the input.
  const struct {
    std::string document, error;
  } cases[] = {
      {"<testsuites/>", "root element is <testsuites>, want <TestRun>"},
      {std::string(kRun.substr(0, 400)), "XML syntax error at byte 304: unexpected end of data"},
  };
  for (const auto& c : cases) {
    base::Result<report::Report> r = parse(c.document);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().Message(), c.error);
  }
}

}  // namespace
}  // namespace trx
