// test sync, test link and test unlink end to end, with the report of a
// real Go run and the mock service's test cases.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "json/json.h"
#include "mock/control.h"
#include "support/cli.h"
#include "support/mock_product.h"
#include "support/reports.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;

class TestCaseSync : public MockProductTest {
 protected:
  // The identifiers keep the order of the JSON, so two results can be compared as lists to see
  // whether anything changed.
  static std::vector<std::string> requirementsOf(const json::Document& detail) {
    std::vector<std::string> out;
    for (const auto& r : detail["requirements"]) out.push_back(r["identifier"]);
    return out;
  }

  // Reads the test case back with a command of its own, so the assertions see what the mock holds
  // and not just what the changing command printed.
  static json::Document show(const std::string& test) {
    const Outcome o = ruvelo({"test", "show", test, "-o", "json"});
    EXPECT_EQ(o.code, 0) << o.err;
    return *json::Parse(o.out);
  }
};

TEST_F(TestCaseSync, CreatesTestCasesForTopLevelTestsThatHaveNone) {
  // The run has four tests with test cases, two subtests of one of them,
  // and two tests without.
  mock().clearRequests();
  Outcome o = ruvelo({"test", "sync", kGoRun, "--dry-run"});
  EXPECT_EQ(o.code, 0) << o.err;
  // The run's eight results make 2 + 4 here, because the two subtests are counted on neither side.
  EXPECT_EQ(o.out,
            "2 test cases would create, 4 already existed\n"
            "  example.com/app/calc.TestRound  TestRound (calc)\n"
            "  example.com/app/ledger.TestSettle  TestSettle (ledger)\n");
  // The requests were cleared just before the dry run, so this covers that command alone.
  EXPECT_TRUE(writes().empty());

  // The names are matched without regard to case: "expense splitting" and "UNIT" come back below
  // as "Expense splitting" and "Unit".
  o = ruvelo({"test", "sync", kGoRun, "--req", "FR-2", "--capability", "expense splitting", "--pyramid-level",
              "UNIT", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  const json::Document result = *json::Parse(o.out);
  EXPECT_EQ(result["dry_run"], false);
  EXPECT_EQ(result["existing"], 4);
  ASSERT_EQ(result["created"].size(), 2u);
  EXPECT_EQ(result["created"][0]["title"], "TestRound (calc)");
  EXPECT_EQ(result["created"][0]["capability"], "Expense splitting");
  EXPECT_EQ(result["created"][0]["pyramid_level"], "Unit");
  EXPECT_EQ(result["created"][0]["mode"], "automatic");

  // TestSettle is the second of the two created, so its link shows that --req is applied beyond
  // the first new test case.
  const json::Document created = show("example.com/app/ledger.TestSettle");
  ASSERT_EQ(created["requirements"].size(), 1u);
  EXPECT_EQ(created["requirements"][0]["identifier"], "FR-2");

  // Everything exists now.
  o = ruvelo({"test", "sync", kGoRun});
  // The two created above now count as existing, 4 + 2 = 6. With nothing created, the closing note
  // about campaigns is absent too.
  EXPECT_EQ(o.out, "0 test cases created, 6 already existed\n");
}

// The opposite cases are in the test above: neither its dry run nor its repeated sync prints the
// note. These jest tests have the same text as identifier and title, so each line shows it twice.
TEST_F(TestCaseSync, TheClosingNoteFollowsRealCreationsOnly) {
  const Outcome o = ruvelo({"test", "sync", reportFile("jest-junit.xml")});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out,
            "3 test cases created, 0 already existed\n"
            "  currency display formats dollars before the amount in en-US  currency display formats dollars before "
            "the amount in en-US\n"
            "  currency display formats euros after the amount in de-DE  currency display formats euros after the "
            "amount in de-DE\n"
            "  currency display formats yen without decimals  currency display formats yen without decimals\n"
            "New test cases join campaigns created from now on; an active campaign keeps its scope.\n");
}

// The exit code tells the kinds of failure apart: 1 for a report or option that cannot be used, 3
// for a name that matches nothing, and 2 below, where the service itself fails.
TEST_F(TestCaseSync, FailuresOfSync) {
  expectAll({
      {{"test", "sync", reportFile("no-tests.xml")},
       1,
       "",
       "ruvelo: the report contains no tests\n"},
      {{"test", "sync", kGoRun, "--capability", "nosuch"}, 3, "", "ruvelo: no capability matches \"nosuch\"\n"},
      {{"test", "sync", kGoRun, "--pyramid-level", "nosuch"}, 3, "", "ruvelo: no pyramid level matches \"nosuch\"\n"},
      {{"test", "sync", kGoRun, "--req", "FR-999"}, 3, "", "ruvelo: no requirement matches \"FR-999\"\n"},
      {{"test", "sync", kGoRun, "--format", "xml"},
       1,
       "",
       "ruvelo: unknown format \"xml\" (use auto, go-json, go-text, junit, trx, nunit3, xunit2, cucumber, tap)\n"},
  });

  // A test case whose requirement link fails stays created.
  mock().fault({.Method = "POST", .Path = productPath("/test-cases/*"), .Status = 500});
  // The fault matches POSTs to paths below /test-cases/, so the creation itself gets through and
  // the link that follows it receives the 500.
  const Outcome o = ruvelo({"test", "sync", kGoRun, "--req", "FR-2"});
  EXPECT_EQ(o.code, 2);
  EXPECT_THAT(o.err, HasSubstr("ruvelo: test case example.com/app/calc.TestRound was created, but linking it to FR-2 "
                               "failed: "));
  EXPECT_EQ(show("example.com/app/calc.TestRound")["title"], "TestRound (calc)");
}

TEST_F(TestCaseSync, LinkAndUnlink) {
  const std::string test = "example.com/app/export.TestCSV";
  const std::vector<std::string> before = requirementsOf(show(test));
  // FR-1 must not be linked beforehand: otherwise the unlink at the end would remove a link of the
  // seed, and the comparison with before would fail.
  ASSERT_THAT(before, ::testing::Not(::testing::Contains("FR-1")));
  // The lower-case "fr-1" is deliberate: identifiers are matched without regard to case as well.
  Outcome o = ruvelo({"test", "link", test, "--req", "fr-1", "--capability", "Data export", "--component", "Web app",
                      "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  json::Document d = *json::Parse(o.out);
  EXPECT_EQ(d["capability"], "Data export");
  EXPECT_EQ(d["component"], "Web app");
  EXPECT_THAT(requirementsOf(d), ::testing::Contains("FR-1"));

  // Unlinking what the test case is not filed under changes nothing.
  mock().clearRequests();
  // Each of these three commands joins a valid change to one that must fail. That no write is sent
  // shows that the whole command is checked before its first change. A name that cannot be
  // resolved gives 3; a capability that exists but is not the test case's gives 1.
  o = ruvelo({"test", "unlink", test, "--req", "FR-1", "--capability", "Payments"});
  EXPECT_EQ(o.code, 3) << o.err;
  o = ruvelo({"test", "unlink", test, "--req", "FR-1", "--capability", "expense splitting"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: test case is not linked to capability \"Expense splitting\"\n");
  o = ruvelo({"test", "link", test, "--req", "FR-2", "--component", "nosuch"});
  EXPECT_EQ(o.code, 3);
  EXPECT_TRUE(writes().empty());

  o = ruvelo({"test", "unlink", test, "--req", "FR-1", "--capability", "data export", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  d = *json::Parse(o.out);
  // A removed capability is left out of the JSON altogether, while the component, which the
  // command did not name, stays.
  EXPECT_FALSE(d.contains("capability"));
  EXPECT_EQ(d["component"], "Web app");
  EXPECT_EQ(requirementsOf(d), before);

  // Without -o json the command prints the test case as text, of which only the name is checked.
  o = ruvelo({"test", "unlink", test, "--component", "Web app"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_THAT(o.out, HasSubstr("TestCSV"));
}

TEST_F(TestCaseSync, LinkUsageIsCheckedBeforeAnyRequest) {
  mock().clearRequests();
  expectAll({
      {{"test", "link"},
       1,
       "",
       "ruvelo: usage: ruvelo test link <test> [--req FR-12] [--capability \u2026] [--component \u2026]\n"},
      {{"test", "unlink", "a", "b", "--req", "FR-1"},
       1,
       "",
       "ruvelo: usage: ruvelo test unlink <test> [--req FR-12] [--capability \u2026] [--component \u2026]\n"},
      {{"test", "link", "example.com/app/export.TestCSV"}, 1, "", "ruvelo: give --req, --capability or --component\n"},
  });
  // This is stricter than the writes() checks above: not even a lookup may be sent when the
  // arguments alone show the mistake.
  EXPECT_TRUE(requests().empty());
}

}  // namespace
