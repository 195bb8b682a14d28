// utest with the reports of .NET, Cucumber and TAP runners, with reruns,
// and on a GitHub Actions job: end to end against the mock service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/fs.h"
#include "json/json.h"
#include "support/test_runs.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;

// Feeds test reports, from files or on standard input, to the command line tool and checks what
// reaches the mock service, what is printed and what a GitHub Actions job gets to see. A dry run
// still sends its run to the service, so tests can use --dry-run and read the payload back through
// sentRuns and resultsOf. Recorded requests pile up between commands, so the loops that look at
// them clear them first. Summary files live in a jobFolder, which is removed when the test leaves
// its scope.
class CIReports : public TestRunSuite {};

// One result as the run request carried it, cut down to the fields the tests compare.
struct sent {
  std::string identifier, status;
  int64_t durationMS;
  std::string output;  // the whole output of a failed test
};

// Keeps the order of the request, which expectSent relies on as it compares by index.
std::vector<sent> resultsOf(const json::Document& run) {
  std::vector<sent> out;
  for (const auto& r : run["results"]) {
    // Identifier and status are read directly, while a missing duration becomes 0 and a missing
    // output an empty string. The expected values therefore do not tell missing from zero or
    // empty.
    out.push_back({r["test_identifier"], r["status"], r.value("duration_ms", int64_t{0}), r.value("output", "")});
  }
  return out;
}

void expectSent(const std::vector<sent>& got, const std::vector<sent>& want, const std::string& file) {
  // The size check comes first because the loop indexes got by the length of want. A failed ASSERT
  // leaves just this function, so the caller's loop goes on to the next report.
  ASSERT_EQ(got.size(), want.size()) << file;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].identifier, want[i].identifier) << file << " #" << i;
    EXPECT_EQ(got[i].status, want[i].status) << file << " #" << i;
    EXPECT_EQ(got[i].durationMS, want[i].durationMS) << file << " #" << i;
    EXPECT_EQ(got[i].output, want[i].output) << file << " #" << i;
  }
}

TEST_F(CIReports, EachFormatIsDetectedAndItsTestsNamedAsItsToolsNameThem) {
  // The expected format name is compared both with the command's JSON output and with the source
  // field of the run. Output is expected for failed tests alone. The two cucumber results named
  // shares are told apart by their lines, 13 and 14.
  const struct {
    std::string file, format;
    std::vector<sent> results;
  } cases[] = {
      {"dotnet-8-mstest.trx",
       "trx",
       {{"Tally.Tests.CalcTests.AddsTwoAmounts", "passed", 12, ""},
        {"Tally.Tests.CalcTests.SplitsEvenly", "failed", 1500,
         "Assert.AreEqual failed. Expected:<1000>. Actual:<999>. \n"
         "   at Tally.Tests.CalcTests.SplitsEvenly() in /src/Tally.Tests/CalcTests.cs:line 21\n"
         "--- stdout ---\nparts: 333 333 333\n"},
        {"Tally.Tests.CalcTests.RoundsHalfUp", "skipped", 0, ""}}},
      {"nunit3-console-3.16.xml",
       "nunit3",
       {{"Tally.Tests.CalcTests.AddsTwoAmounts", "passed", 12, ""},
        {"Tally.Tests.CalcTests.SplitsEvenly", "failed", 104,
         "Error:\nSystem.DivideByZeroException : Attempted to divide by zero.\n"
         "   at Tally.Calc.Split(Int32 amount, Int32 parts) in /src/Tally/Calc.cs:line 14\n"
         "   at Tally.Tests.CalcTests.SplitsEvenly() in /src/Tally.Tests/CalcTests.cs:line 21\n"
         "--- output ---\nparts: 333 333 333\n"},
        {"Tally.Tests.CalcTests.RoundsHalfUp(2.5)", "skipped", 0, ""},
        {"Tally.Tests.CalcTests.ParsesAmounts", "passed", 2, ""}}},
      {"xunit-2.5.xml",
       "xunit2",
       {{"Tally.Tests.CalcTests.AddsTwoAmounts", "passed", 1, ""},
        {"Tally.Tests.CalcTests.SplitsEvenly(amount: 1000, parts: 3)", "failed", 102,
         "Assert.Equal() Failure: Values differ\nExpected: 1000\nActual:   999\n"
         "   at Tally.Tests.CalcTests.SplitsEvenly(Int32 amount, Int32 parts) in /src/Tally.Tests/CalcTests.cs:line 21\n"
         "--- output ---\nparts: 333 333 333\n"},
        {"Tally.Tests.CalcTests.RoundsHalfUp", "skipped", 0, ""},
        {"Tally.Tests.LedgerTests.Balances", "passed", 10, ""}}},
      {"cucumber-js-9.json",
       "cucumber",
       {{"Splitting a bill.an even split", "failed", 4,
         "Then the parts add up to 1000 (line 6): failed\nAssertionError [ERR_ASSERTION]: 999 == 1000\n"
         "    at World.<anonymous> (features/steps.js:13:10)\n"},
        {"Splitting a bill.shares (line 13)", "passed", 0, ""},
        {"Splitting a bill.shares (line 14)", "skipped", 0, ""}}},
      {"bats-1.8.2.tap",
       "tap",
       {{"adds two numbers", "passed", 0, ""},
        {"splits evenly", "failed", 0,
         "(in test file calc.bats, line 11)\n  `[ \"$result\" -eq 1000 ]' failed\nparts: 333 333 333\n"},
        {"rounds half up", "skipped", 0, ""}}},
      {"bats-1.8.2-tap13.tap",
       "tap",
       {{"adds two numbers", "passed", 5, ""},
        {"splits evenly", "failed", 4,
         "duration_ms: 4\nmessage: |\n  (in test file calc.bats, line 11)\n    `[ \"$result\" -eq 1000 ]' failed\n"
         "  parts: 333 333 333\n"},
        {"rounds half up", "skipped", 5, ""}}},
  };
  for (const auto& c : cases) {
    mock().clearRequests();
    // No --format is given, so the format has to be detected. The dry run sends its run all the
    // same, and sentRuns reads it below.
    const Outcome o = utest({reportFile(c.file), "--dry-run", "-o", "json"});
    ASSERT_EQ(o.code, 0) << c.file << ": " << o.err;
    EXPECT_EQ((*json::Parse(o.out))["format"], c.format) << c.file;
    const auto runs = sentRuns();
    ASSERT_EQ(runs.size(), 1u) << c.file;
    EXPECT_EQ(runs[0]["source"], c.format);
    expectSent(resultsOf(runs[0]), c.results, c.file);
  }

  // Node's runner: subtests under their parent, the YAML as output.
  mock().clearRequests();
  ASSERT_EQ(utest({reportFile("node-20.tap"), "--dry-run", "--quiet"}).code, 0);
  // at(0) throws when no run was sent, which fails the test instead of reading past the end.
  const std::vector<sent> node = resultsOf(sentRuns().at(0));
  std::vector<std::string> ids;
  for (const sent& s : node) ids.push_back(s.identifier + " " + s.status);
  EXPECT_EQ(ids, (std::vector<std::string>{"math/adds passed", "math/subtracts failed", "math failed",
                                           "skipped one skipped", "todo one skipped", "prints passed"}));
  EXPECT_THAT(node[1].output, HasSubstr("location: '/tmp/app/calc.test.js:5:11'\n"));
  EXPECT_THAT(node[1].output, HasSubstr("\n  2 !== 1\n"));
}

TEST_F(CIReports, AGarbledOrCutReportIsAParseErrorSayingWhereAndNothingIsSent) {
  const struct {
    std::string file, format;
    size_t keep;           // bytes of the report kept
    std::string garbage;   // what replaces the rest
  } cases[] = {
      {"dotnet-8-mstest.trx", "trx", 2000, ""},
      {"nunit3-console-3.16.xml", "nunit3", 1500, "</test-case>"},
      {"xunit-2.5.xml", "xunit2", 900, ""},
      {"cucumber-js-9.json", "cucumber", 700, ""},
      {"cucumber-js-9.json", "cucumber", 20, "{]"},
      {"node-20.tap", "tap", 600, ""},
      {"bats-1.8.2.tap", "tap", 60, ""},
  };
  for (const auto& c : cases) {
    mock().clearRequests();
    // Cutting leaves the beginning in place, so the format is still recognised and the error can
    // name it. For example, 20 bytes of the cucumber report followed by {] are broken syntax,
    // whereas its first 700 bytes alone just end too early.
    const std::string input = readReport(c.file).substr(0, c.keep) + c.garbage;
    const Outcome o = utest({"--quiet"}, input);
    EXPECT_EQ(o.code, 1) << c.file;
    EXPECT_TRUE(o.err.starts_with("ruvelo: stdin: parse " + c.format + ": ")) << o.err;
    EXPECT_THAT(o.err, HasSubstr(" at byte ")) << c.file;
    // Not a single request may be made: the report has to parse before the service is contacted.
    EXPECT_TRUE(mock().requests().empty()) << c.file;
  }
}

TEST_F(CIReports, ATestThatFailedThenPassedIsSentOnceAndNamedFlaky) {
  // results counts the tests after their attempts were merged. firstAttempt is the whole output
  // expected for a test that passed in the end: the failed attempt under a heading that numbers
  // it.
  const struct {
    std::string file, test;
    size_t results;
    std::string firstAttempt;
  } cases[] = {
      // go test -count=2: the first run failed, the second passed.
      {"go-test-count2.json", "example.com/flaky/retry.TestConnect", 2,
       "--- attempt 1 of 2: failed ---\n    retry_test.go:12: dial tcp 127.0.0.1:8080: connection refused\n"},
      // Surefire's rerun of a failing test.
      {"TEST-com.example.tally.web.RetryTest-surefire-3.2.xml", "com.example.tally.web.RetryTest.testSession", 2,
       "--- attempt 1 of 2: failed ---\n"
       "org.opentest4j.AssertionFailedError: expected: <200> but was: <503>\n"
       "\tat com.example.tally.web.RetryTest.testSession(RetryTest.java:31)\n"
       "--- stdout ---\nGET http://localhost:8080/session\n"},
  };
  for (const auto& c : cases) {
    mock().clearRequests();
    Outcome o = utest({reportFile(c.file), "--exit-code"});
    // The last attempt decides the status, so --exit-code alone sees no failure; adding
    // --flaky-fails below turns the same report into exit code 4.
    EXPECT_EQ(o.code, 0) << c.file << ": " << o.err;
    EXPECT_THAT(o.out, HasSubstr("\n  FLAKY  " + c.test + " (failed 1 of 2 attempts)\n"));
    // Read before the later utest calls, whose runs would be added to the same list and break the
    // count of 1.
    const auto runs = sentRuns();
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<sent> results = resultsOf(runs[0]);
    ASSERT_EQ(results.size(), c.results) << c.file;
    EXPECT_EQ(results[0].identifier, c.test);
    EXPECT_EQ(results[0].status, "passed");
    EXPECT_EQ(results[0].output, c.firstAttempt);

    EXPECT_EQ(utest({reportFile(c.file), "--exit-code", "--flaky-fails"}).code, 4) << c.file;
    o = utest({reportFile(c.file), "--dry-run"});
    EXPECT_THAT(o.out, HasSubstr("unknown_test_case, flaky: failed 1 of 2 attempts\n"));
    o = utest({reportFile(c.file), "--dry-run", "-o", "json"});
    EXPECT_EQ((*json::Parse(o.out))["flaky"],
              json::Document::array({{{"test_identifier", c.test}, {"failed_attempts", 1}, {"attempts", 2}}}));
  }
}

TEST_F(CIReports, TestSyncCreatesTestCasesForEveryFormat) {
  // The trx report gives 3 test cases, cucumber 3 and node 4, which makes 10. They are listed by
  // identifier, capitals before small letters, and not by report: cucumber's come first although
  // the trx file was named first. In a title, what precedes the test's own name moves into
  // parentheses.
  const Outcome o =
      Ruvelo{.env = {{"RUVELO_SERVER", mock().url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}}}(
          {"test", "sync", reportFile("dotnet-8-mstest.trx"), reportFile("cucumber-js-9.json"),
           reportFile("node-20.tap"), "--dry-run"});
  ASSERT_EQ(o.code, 0) << o.err;
  // The subtests of node's "math" are part of it.
  EXPECT_EQ(o.out,
            "10 test cases would create, 0 already existed\n"
            "  Splitting a bill.an even split  an even split (Splitting a bill)\n"
            "  Splitting a bill.shares (line 13)  shares (line 13) (Splitting a bill)\n"
            "  Splitting a bill.shares (line 14)  shares (line 14) (Splitting a bill)\n"
            "  Tally.Tests.CalcTests.AddsTwoAmounts  AddsTwoAmounts (Tally.Tests.CalcTests)\n"
            "  Tally.Tests.CalcTests.RoundsHalfUp  RoundsHalfUp (Tally.Tests.CalcTests)\n"
            "  Tally.Tests.CalcTests.SplitsEvenly  SplitsEvenly (Tally.Tests.CalcTests)\n"
            "  math  math\n"
            "  prints  prints\n"
            "  skipped one  skipped one\n"
            "  todo one  todo one\n");
}

TEST_F(CIReports, HelpTellsHowEachFormatNamesItsTests) {
  for (const std::string command : {"utest", "test sync"}) {
    std::vector<std::string> args = {"help"};
    // Splits the command at spaces, as help takes its words as separate arguments. For "test
    // sync", end is 4 and then 9, giving test and sync; start then becomes 10, past the size of 9,
    // and the loop stops. min turns the npos found after the last word into the size.
    for (size_t start = 0, end; start <= command.size(); start = end + 1) {
      end = std::min(command.find(' ', start), command.size());
      args.push_back(command.substr(start, end - start));
    }
    const Outcome o = Ruvelo()(args);
    EXPECT_THAT(o.out, HasSubstr("\nReport formats (--format; auto tells them apart by the report's beginning):\n"));
    for (const char* format : {"go-json", "go-text", "junit", "trx", "nunit3", "xunit2", "cucumber", "tap"}) {
      // The line break and indentation before the name and the space after it tie the match to an
      // entry of the list, not to a mention in running text.
      EXPECT_THAT(o.out, HasSubstr("\n  " + std::string(format) + " ")) << command;
    }
    size_t described = 0;
    for (size_t at = o.out.find("test identifiers: "); at != std::string::npos; at = o.out.find("test identifiers: ", at + 1)) {
      ++described;
    }
    // Eight, one for each format in the list above, so adding a format means changing both.
    EXPECT_EQ(described, 8u) << command;
  }
}

// A job's summary file in a temporary folder, removed afterwards.
class jobFolder {
 public:
  // The process id keeps test processes running at the same time apart. Two objects in one process
  // would share the folder, and the first to go would delete it under the other.
  jobFolder() : dir_(std::filesystem::temp_directory_path() / ("ruvelo-job." + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  // Runs after a failed ASSERT or a skip too, as both return from the test.
  ~jobFolder() { std::filesystem::remove_all(dir_); }
  // Joins the name and creates nothing; a test that needs the file to exist writes it first.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

// A file that is missing or cannot be read gives the same empty text as an empty file.
std::string readFile(const std::string& path) {
  base::Result<std::string> text = base::ReadFile(path);
  return text.ok() ? *text : "";
}

TEST_F(CIReports, OnGitHubActionsTheJobGetsASummaryAndAnnotations) {
  jobFolder job;
  const std::string summary = job.path("step_summary");
  // WriteFile's result is true on an error, hence ASSERT_FALSE. The text stands for what an
  // earlier step of the job wrote; it must survive at the top, because the summary is appended.
  ASSERT_FALSE(base::WriteFile(summary, "earlier step\n", 0644));
  const std::map<std::string, std::string> env = {{"GITHUB_STEP_SUMMARY", summary}, {"GITHUB_ACTIONS", "true"}};
  const std::vector<std::string> reports = {reportFile("go-test.json"), reportFile("pytest-7-xunit1.xml"),
                                            reportFile("go-test-count2.json")};
  std::vector<std::string> args = reports;
  args.insert(args.end(), {"--env", "linux-amd64", "--dry-run"});
  Outcome o = utest(args, "", env);
  ASSERT_EQ(o.code, 0) << o.err;
  // Annotations go to standard error, one for each failed test. The broken package and the flaky
  // test appear in the summary but get none.
  EXPECT_EQ(o.err,
            "::error file=calc_test.go,line=13::example.com/app/calc.TestSplitEvenly failed: "
            "calc_test.go:13: parts: [333 333 333]\n"
            "::error file=tests/test_split.py,line=4::tests.test_split.test_even_split failed: "
            "assert 999 == 1000\n");
  EXPECT_EQ(readFile(summary),
            "earlier step\n"
            "### ruvelo utest\n\n"
            "12 tests parsed: 9 passed, 2 failed, 1 skipped, 1 flaky.\n"
            "Dry run against campaign \"Sprint 12 regression\" [linux-amd64] \u2014 nothing recorded.\n"
            "\n#### Errors\n\n"
            "- `example.com/app/broken: build failed`\n"
            "\n#### Failed tests\n\n"
            "- `example.com/app/calc.TestSplitEvenly` at `calc_test.go:13`\n"
            "  ```\n"
            "      calc_test.go:13: parts: [333 333 333]\n"
            "      calc_test.go:19: sum = 999, want 1000\n"
            "  ```\n"
            "- `tests.test_split.test_even_split` at `tests/test_split.py:4`\n"
            "  ```\n"
            "  assert 999 == 1000\n"
            "   +  where 999 = sum([333, 333, 333])\n"
            "   +    where [333, 333, 333] = split(1000, 3)\n"
            "  def test_even_split():\n"
            "  >       assert sum(split(1000, 3)) == 1000\n"
            "  ```\n"
            "\n#### Flaky tests\n\n"
            "- `example.com/flaky/retry.TestConnect`: failed 1 of 2 attempts\n");

  // Recorded for real, the summary says what was not recorded and why.
  ASSERT_FALSE(base::WriteFile(summary, "", 0644));
  // No --env this time, so TestSplitEvenly, which needs one, ends up under the tests not recorded.
  // The file was emptied before, so nothing from the dry run can satisfy the checks.
  o = utest({reportFile("go-test.json"), "--quiet"}, "", env);
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_THAT(readFile(summary), HasSubstr("Recorded in campaign \"Sprint 12 regression\": "));
  EXPECT_THAT(readFile(summary), HasSubstr("\n#### Not recorded\n\n"
                                           "- `example.com/app/calc.TestSplitEvenly` failed: needs --env\n"
                                           "- 4 other tests: no automatic test case\n"));

  // --no-ci-summary leaves the job page alone; a link is not written through.
  ASSERT_FALSE(base::WriteFile(summary, "", 0644));
  o = utest({reportFile("go-test.json"), "--dry-run", "--no-ci-summary"}, "", env);
  // The switch silences the annotations as well, though GITHUB_ACTIONS is still set.
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(readFile(summary), "");
  // A skip returns from the test, so the part about links has to stay last.
  if (UnderWindows()) GTEST_SKIP() << kWineHidesFileLinks;
  const std::string link = job.path("link");
  // The link points at a file that can be written, so the refusal is due to the link itself.
  std::filesystem::create_symlink(summary, link);
  o = utest({reportFile("go-test.json"), "--dry-run"}, "", {{"GITHUB_STEP_SUMMARY", link}});
  // A summary that cannot be written is worth a warning, and the command still succeeds.
  EXPECT_EQ(o.code, 0);
  EXPECT_THAT(o.err, HasSubstr("ruvelo: warning: no job summary: open " + link + ": "));
  EXPECT_EQ(readFile(summary), "");
}

TEST_F(CIReports, FiveThousandFailuresKeepTheSummaryUnderOneMiBAndTenAnnotations) {
  std::string input;
  // Builds a go test -json stream with three output lines and a fail event per test. A line is 171
  // bytes once decoded, so the tests carry 5000 * 3 * 171 = 2,565,000 bytes of output. That is
  // well over 1,048,576, so the summary has to leave tests out.
  for (int i = 0; i < 5000; ++i) {
    const std::string test = "TestCase" + std::to_string(i);
    const std::string event = "{\"Action\":\"output\",\"Package\":\"example.com/big\",\"Test\":\"" + test + "\",\"Output\":\"";
    for (int line = 0; line < 3; ++line) {
      // The doubled backslash puts a JSON escape into the Output string, while the last line break
      // ends the event itself.
      input += event + "    big_test.go:" + std::to_string(10 + line) + ": " + std::string(150, 'x') + "\\n\"}\n";
    }
    input += "{\"Action\":\"fail\",\"Package\":\"example.com/big\",\"Test\":\"" + test + "\",\"Elapsed\":0.01}\n";
  }
  jobFolder job;
  const std::string summary = job.path("step_summary");
  const Outcome o = utest({"--dry-run", "--quiet"}, input,
                          {{"GITHUB_STEP_SUMMARY", summary}, {"GITHUB_ACTIONS", "true"}});
  ASSERT_EQ(o.code, 0) << o.err.substr(0, 200);
  const std::string text = readFile(summary);
  EXPECT_LT(text.size(), size_t{1} << 20);
  // The lower bound shows that the room is used: the text may be cut to stay below 1,048,576
  // bytes, but not to 900,000 or fewer.
  EXPECT_GT(text.size(), size_t{900} * 1000);
  // MatchesRegex has to match the whole text, so the count of tests left out must be its last
  // line.
  EXPECT_THAT(text, ::testing::MatchesRegex("(.|\n)*\n- \u2026 and [0-9]+ more failed tests not shown\n"));
  size_t annotations = 0;
  for (size_t at = o.err.find("::error "); at != std::string::npos; at = o.err.find("::error ", at + 1)) ++annotations;
  // These 10 and the 4990 named in the closing message make up the 5000 failures.
  EXPECT_EQ(annotations, 10u);
  EXPECT_TRUE(o.err.ends_with("ruvelo: 4990 more failed tests are not annotated\n")) << o.err.substr(o.err.size() - 200);
}

}  // namespace
