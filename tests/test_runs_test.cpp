// utest end to end: reports written by real runners (Go 1.19, pytest, Maven
// Surefire, jest-junit), read from files or standard input and recorded in
// the mock service's campaigns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/fs.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/mock_product.h"
#include "support/reports.h"
#include "support/test_runs.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;

// The summary that follows the test output of the real Go run, recorded in
// the active campaign for linux-amd64.
constexpr std::string_view kGoRunRecorded =
    "\n"
    "ruvelo: 8 tests parsed (6 passed, 1 failed, 1 skipped)\n"
    "  error: example.com/app/broken: build failed\n"
    "ruvelo: recorded in campaign \"Sprint 12 regression\" [linux-amd64]: 3 updated, 1 unchanged, "
    "defects: 0 created, 1 reused\n"
    "  FAILED  example.com/app/calc.TestSplitEvenly (passed \u2192 failed), defect DF-1 reused\n"
    "  PASSED  example.com/app/calc.TestSplitByShares (pending \u2192 passed)\n"
    "  PASSED  example.com/app/ledger.TestBalance (retest \u2192 passed)\n"
    "ruvelo: 4 other tests not recorded: no automatic test case\n"
    "ruvelo: `ruvelo utest --dry-run` lists them; `ruvelo test sync` creates missing test cases\n";

class TestRuns : public TestRunSuite {};

TEST_F(TestRuns, StandardInputIsEchoedThenTheOutcomeFollows) {
  const std::string input = readReport("go-test.json");
  mock().clearRequests();
  Outcome o = utest({"--env", "linux-amd64"}, input);
  EXPECT_EQ(o.code, 0) << o.err;
  // The input must come back byte for byte, with the summary only after its end.
  EXPECT_EQ(o.out, input + std::string(kGoRunRecorded));
  EXPECT_EQ(o.err, "");

  // One request, with every result; nothing about git outside a repository.
  ASSERT_EQ(mock().requests().size(), 1u);
  // The one request carries no campaign_id, so it is the service that picks the active campaign,
  // and the client needs no lookup beforehand.
  const json::Document run = sentRuns().at(0);
  EXPECT_EQ(run["source"], "go-test");
  EXPECT_EQ(run["environment"], "linux-amd64");
  EXPECT_FALSE(run.contains("revision") || run.contains("branch") || run.contains("campaign_id") ||
               run.contains("dry_run"));
  // All eight results are sent, including the four without a test case. The package that does not
  // build is no result; it appears only as an error in the summary.
  ASSERT_EQ(run["results"].size(), 8u);
  EXPECT_EQ(run["results"][1]["test_identifier"], "example.com/app/calc.TestSplitEvenly");
  EXPECT_EQ(run["results"][1]["output"],
            "    calc_test.go:13: parts: [333 333 333]\n    calc_test.go:19: sum = 999, want 1000\n");
  // The first result passed, and the output of a passed test is not sent.
  EXPECT_FALSE(run["results"][0].contains("output"));

  // The same results again change nothing; with --quiet nothing is echoed,
  // and a failed test that cannot be recorded gets its own line.
  o = utest({"--quiet"}, input);
  // The counts add up to the eight tests parsed: 3 updated + 1 unchanged + 4 others in the first
  // run, and here 3 unchanged + 1 that needs --env + 4 others.
  EXPECT_EQ(o.out,
            "\n"
            "ruvelo: 8 tests parsed (6 passed, 1 failed, 1 skipped)\n"
            "  error: example.com/app/broken: build failed\n"
            "ruvelo: recorded in campaign \"Sprint 12 regression\": 0 updated, 3 unchanged\n"
            "  FAILED  example.com/app/calc.TestSplitEvenly (not recorded: needs --env)\n"
            "ruvelo: 4 other tests not recorded: no automatic test case\n"
            "ruvelo: `ruvelo utest --dry-run` lists them; `ruvelo test sync` creates missing test cases\n");

  // JSON output is never mixed with the echoed input.
  o = utest({"-o", "json"}, input);
  // The events of the Go report begin with a "Time" field, so finding that text would mean that
  // the input was echoed into the JSON.
  EXPECT_EQ(o.out.find("{\"Time\""), std::string::npos);
  EXPECT_THAT(o.out, HasSubstr("\"format\": \"go-json\""));
}

TEST_F(TestRuns, AReaderDownstreamThatLeavesEarlyLosesNoResults) {
  // Far more test output than a pipe holds, so copying it to `head` fails
  // long before the input ends.
  std::string input;
  // Each line has about 80 characters, which makes over 1.5 MB against the 64 KiB that a Linux
  // pipe holds by default. The events name no test, so they add no results.
  for (int i = 0; i < 20000; ++i) {
    input += R"({"Action":"output","Package":"example.com/app/calc","Output":"build line )" + std::to_string(i) +
             R"(\n"})" + "\n";
  }
  // The real results come last, after the pipe has broken. They can be sent only if the program
  // goes on reading its input once it can no longer write.
  input += readReport("go-test.json");
  Ruvelo r;
  r.env = {{"RUVELO_SERVER", mock().url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
  r.cwd = "/";
  Invocation inv = r.invocation({"utest", "--env", "linux-amd64"}, input);
  // After -c and its script, bash takes the next argument as $0 and the rest as "$@", so the
  // program's path goes between the script and its own arguments. The path must be put in the list
  // before inv.program is replaced below. PIPESTATUS, which plain sh lacks, passes on the exit
  // code of the program instead of that of head.
  inv.args.insert(inv.args.begin(),
                  {"-c", R"("$0" "$@" | head -n 3 >/dev/null; exit "${PIPESTATUS[0]}")", inv.program});
  inv.program = "/bin/bash";
  mock().clearRequests();
  const Outcome o = run(inv);
  // The lost output is still reported as a failure, although the run was recorded in full.
  EXPECT_EQ(o.code, 2);
  const std::vector<json::Document> runs = sentRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["results"].size(), 8u);
  EXPECT_EQ(o.err, "ruvelo: write stdout: broken pipe\n");
}

TEST_F(TestRuns, ADurationThatIsNoNumberCountsAsZero) {
  // 1e999 is too large for a double, and NaN is not valid JSON at all. Neither may cost the line
  // its result, so all three tests count as passed.
  const std::string input = R"({"Action":"pass","Package":"example.com/app","Test":"TestHuge","Elapsed":1e999})"
                            "\n"
                            R"({"Action":"pass","Package":"example.com/app","Test":"TestNaN","Elapsed":NaN})"
                            "\n"
                            R"({"Action":"pass","Package":"example.com/app","Test":"TestTimed","Elapsed":1.5})"
                            "\n";
  mock().clearRequests();
  const Outcome o = utest({"--dry-run", "-o", "json"}, input);
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ((*json::Parse(o.out))["parsed"]["passed"], 3);
  const std::vector<json::Document> runs = sentRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(identifiers(runs[0]), (std::vector<std::string>{"example.com/app.TestHuge", "example.com/app.TestNaN",
                                                            "example.com/app.TestTimed"}));
  // A duration of zero is left out of the request instead of being sent as 0. The ordinary 1.5
  // seconds of the third test become 1500 milliseconds.
  EXPECT_FALSE(runs[0]["results"][0].contains("duration_ms") || runs[0]["results"][1].contains("duration_ms"));
  EXPECT_EQ(runs[0]["results"][2]["duration_ms"], 1500);
}

TEST_F(TestRuns, EveryFormOfTheRealGoRunGivesTheSameResults) {
  // Go before 1.24 writes the package that does not compile as text ahead
  // of the events; with 2>&1 the compiler's messages come first too.
  const struct {
    std::string file, format;
    int passed, failed, skipped;
  } cases[] = {
      {"go-test.json", "go-json", 6, 1, 1},
      {"go-test-with-stderr.json", "go-json", 6, 1, 1},
      {"go-test-v.txt", "go-text", 6, 1, 1},
      {"go-test.txt", "go-text", 0, 1, 0},  // without -v only failures are printed
  };
  for (const auto& c : cases) {
    const Outcome o = utest({reportFile(c.file), "--dry-run", "-o", "json"});
    ASSERT_EQ(o.code, 0) << c.file << ": " << o.err;
    const json::Document view = *json::Parse(o.out);
    EXPECT_EQ(view["format"], c.format) << c.file;
    // The whole object is compared, so an unexpected further count would fail the test too.
    EXPECT_EQ(view["parsed"], json::Document({{"failed", c.failed}, {"passed", c.passed}, {"skipped", c.skipped}}))
        << c.file;
    EXPECT_EQ(view["errors"], json::Document::array({"example.com/app/broken: build failed"})) << c.file;
    // The failure shows in this field while the exit code stays 0, because --exit-code was not
    // given.
    EXPECT_EQ(view["tests_failed"], true);
    EXPECT_EQ(view["report"]["dry_run"], true);
  }
}

TEST_F(TestRuns, ReportsOfSeveralRunnersAreMergedInArgumentOrder) {
  mock().clearRequests();
  const Outcome o = utest({reportFile("TEST-com.example.tally.web.LoginPageTest.xml"), reportFile("go-test.json"),
                           reportFile("pytest.xml"), reportFile("jest-junit.xml"), "--dry-run", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  // The format has an entry for each file, in argument order, while the source sent to the service
  // names each kind once, in the order it first appears.
  EXPECT_EQ((*json::Parse(o.out))["format"], "junit,go-json,junit,junit");
  const auto runs = sentRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["source"], "junit+go-test");
  EXPECT_EQ(runs[0]["dry_run"], true);
  const std::vector<std::string> ids = identifiers(runs[0]);
  // The files give 3, 8, 4 and 3 results, so the Go run starts at index 3, pytest at 3 + 8 = 11
  // and jest at 3 + 8 + 4 = 15. The indexes used below rest on these sizes and on the argument
  // order.
  ASSERT_EQ(ids.size(), 3u + 8u + 4u + 3u);
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 4),
            (std::vector<std::string>{"com.example.tally.web.LoginPageTest.testLogin",
                                      "com.example.tally.web.LoginPageTest.testLogout",
                                      "com.example.tally.web.LoginPageTest.testExpiredLink",
                                      "example.com/app/calc.TestAdd"}));
  EXPECT_EQ(ids[11], "tests.test_split.test_even_split");
  // jest-junit repeats the name as the class name: it is not doubled.
  EXPECT_EQ(ids[15], "currency display formats euros after the amount in de-DE");

  const auto& results = runs[0]["results"];
  EXPECT_EQ(results[1]["status"], "failed");
  // The message is part of the stack trace, so it is not repeated.
  EXPECT_EQ(results[1]["output"].get<std::string>(),
            "java.net.ConnectException: Connection refused\n"
            "\tat java.base/sun.nio.ch.Net.pollConnect(Native Method)\n"
            "\tat com.example.tally.web.LoginPageTest.testLogout(LoginPageTest.java:42)\n"
            "--- stdout ---\nopening http://localhost:8080/logout\n");
  // The report's seconds are sent as whole milliseconds.
  EXPECT_EQ(results[1]["duration_ms"], 102);
  // Indexes 11 to 14 are the pytest results, so these are its second and its last, and 15 is the
  // first of jest.
  EXPECT_EQ(results[12]["status"], "failed");
  EXPECT_THAT(results[12]["output"].get<std::string>(), HasSubstr("E       assert 999 == 1000"));
  EXPECT_EQ(results[14]["status"], "skipped");
  EXPECT_EQ(results[15]["status"], "failed");
}

TEST_F(TestRuns, ADryRunShowsTheMappingAndRecordsNothing) {
  const std::string input = readReport("go-test.json");
  for (int i = 0; i < 2; ++i) {  // the second run sees the same: nothing was recorded
    const Outcome o = utest({"--dry-run", "--env", "linux-amd64", "--quiet"}, input);
    EXPECT_EQ(o.code, 0) << o.err;
    // The rows keep the order of the report. TEST CASE shows the first eight characters of the
    // test case's ID, as 7e57ca02 for TestAdd, or a dash where there is none. The four rows with
    // unknown_test_case are the "4 other tests" of a recorded run's summary: a subtest does not
    // fall under the test case of its parent.
    EXPECT_EQ(o.out,
              "\n"
              "ruvelo: 8 tests parsed (6 passed, 1 failed, 1 skipped)\n"
              "  error: example.com/app/broken: build failed\n"
              "ruvelo: dry run against campaign \"Sprint 12 regression\" [linux-amd64] \u2014 nothing recorded\n"
              "TEST                                             STATUS   TEST CASE  EFFECT\n"
              "example.com/app/calc.TestAdd                     passed   7e57ca02   unchanged\n"
              "example.com/app/calc.TestSplitEvenly             failed   7e57ca01   passed \u2192 failed, defect would "
              "be reused\n"
              "example.com/app/calc.TestSplitByShares/equal     passed   -          unknown_test_case\n"
              "example.com/app/calc.TestSplitByShares/weighted  passed   -          unknown_test_case\n"
              "example.com/app/calc.TestSplitByShares           passed   21620bff   pending \u2192 passed\n"
              "example.com/app/calc.TestRound                   passed   -          unknown_test_case\n"
              "example.com/app/ledger.TestBalance               passed   741f7011   retest \u2192 passed\n"
              "example.com/app/ledger.TestSettle                skipped  -          unknown_test_case\n");
  }
}

TEST_F(TestRuns, TheCampaignByNameOrID) {
  const std::string input = readReport("jest-junit.xml");
  mock().clearRequests();
  // The name is matched without regard to case or to the spaces around it.
  Outcome o = utest({"--campaign", " release 0.9 REGRESSION ", "--quiet"}, input);
  EXPECT_EQ(o.code, 0) << o.err;
  // Both counts are zero because the mock has no test cases for the jest tests; the line serves to
  // show which campaign was chosen.
  EXPECT_THAT(o.out, HasSubstr("ruvelo: recorded in campaign \"Release 0.9 regression\": 0 updated, 0 unchanged\n"));
  o = utest({"--campaign", "70424582-27e3-5bba-8715-583634ca3d79", "--dry-run", "--quiet"}, input);
  EXPECT_EQ(o.code, 0) << o.err;
  const auto runs = sentRuns();
  ASSERT_EQ(runs.size(), 2u);
  // The request carries the ID even though a name was given, so the client resolves the name
  // before it sends the run.
  EXPECT_EQ(runs[0]["campaign_id"], "88ec5c4f-8772-5d67-8293-d0c65b820112");
  EXPECT_EQ(runs[1]["campaign_id"], "70424582-27e3-5bba-8715-583634ca3d79");

  o = utest({"--campaign", "nosuch"}, input);
  EXPECT_EQ(o.code, 3);
  EXPECT_EQ(o.err, "ruvelo: no campaign matches \"nosuch\"; known: Release 0.9 regression, Sprint 12 regression, Beta acceptance\n");
  // The count is still that of the two runs above: a name that matches nothing stops the command
  // before it sends a run.
  EXPECT_EQ(sentRuns().size(), 2u);
}

TEST_F(TestRuns, ExitCodeFourOnlyWhenAskedAndATestOrPackageFailed) {
  const std::string failing = readReport("go-test.json");
  // These two inputs are plain go test text, unlike the JSON events of the failing run. The second
  // has a package error and not a single test, which must be enough for exit code 4.
  const std::string passing = "--- PASS: TestA (0.00s)\nok  \texample.com/app/a\t0.01s\n";
  const std::string buildFailed = "FAIL\texample.com/app/broken [build failed]\n";
  const struct {
    std::string input;
    bool flag;
    int code;
  } cases[] = {
      {failing, true, 4}, {failing, false, 0}, {passing, true, 0}, {buildFailed, true, 4}, {buildFailed, false, 0},
  };
  for (const auto& c : cases) {
    // Exit code 4 follows from the report alone, so a dry run gives it as well, and no case
    // changes the mock for the next.
    std::vector<std::string> args = {"--quiet", "--dry-run"};
    if (c.flag) args.push_back("--exit-code");
    const Outcome o = utest(args, c.input);
    // The start of the input tells in a failure message which case it was.
    EXPECT_EQ(o.code, c.code) << c.input.substr(0, 40) << o.err;
    EXPECT_EQ(o.err, "");
  }
  // A package error alone is no result to upload.
  mock().clearRequests();
  // Without --dry-run an upload would be real, and without --quiet the input is echoed ahead of
  // the summary.
  const Outcome o = utest({"--exit-code"}, buildFailed);
  EXPECT_EQ(o.out, buildFailed +
                       "\nruvelo: 0 tests parsed (0 passed, 0 failed, 0 skipped)\n"
                       "  error: example.com/app/broken: build failed\n"
                       "ruvelo: nothing to upload\n");
  EXPECT_TRUE(mock().requests().empty());
}

// A git repository in a temporary directory, removed afterwards.
class gitRepository {
 public:
  // The process ID in the name keeps test processes that run at the same time out of each other's
  // directories.
  gitRepository() : dir_(std::filesystem::temp_directory_path() / ("ruvelo-git." + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    // The commit gives main a revision to report; it may be empty because no test looks at files.
    // Its author is set on the command line, so none has to be configured on the machine.
    git("init -q -b main && git -c user.name=t -c user.email=t@example.com commit -q --allow-empty -m one");
  }
  ~gitRepository() { std::filesystem::remove_all(dir_); }
  std::string dir() const { return dir_.string(); }
  // Reads the branch's file directly, without running git. A new commit is stored there as a loose
  // ref, and detaching the checkout does not move main, so the answer holds for both kinds of
  // case. It is empty when the file is missing.
  std::string head() const {
    const std::string file = (dir_ / ".git" / "refs" / "heads" / "main").string();
    std::ifstream in(file);
    std::string sha;
    in >> sha;
    return sha;
  }
  void git(const std::string& command) const {
    // The command is joined to a shell line as it stands, which is what lets the constructor chain
    // two commands with &&. Arguments with special characters need their own quotes.
    const std::string line = "cd '" + dir() + "' && GIT_CONFIG_NOSYSTEM=1 HOME=/nonexistent git " + command;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(TestRuns, RevisionAndBranchComeFromFlagsCIVariablesOrGit) {
  if (UnderWindows()) GTEST_SKIP() << kWineHasNoPrograms;
  gitRepository repo;
  const std::string sha = repo.head();
  // A failed ASSERT in git() leaves only that method, so this is where a repository that was not
  // created ends the test: head() is then empty instead of the 40 hex digits of a SHA-1.
  ASSERT_EQ(sha.size(), 40u);
  const std::string input = readReport("jest-junit.xml");
  using Env = std::map<std::string, std::string>;
  // The order of precedence is flags, then CI variables, then git. Values are trimmed, and a blank
  // one is passed over: GITHUB_HEAD_REF holds a space, so the branch comes from GITHUB_REF_NAME.
  // CIRCLE_SHA1 wins over GIT_COMMIT, while the branch in the same case comes from GIT_BRANCH, so
  // the two values are looked up separately.
  const struct {
    std::vector<std::string> flags;
    Env env;
    bool detach;
    std::string revision, branch;
  } cases[] = {
      {{}, {}, false, sha, "main"},
      {{}, {}, true, sha, ""},  // a detached checkout is on no branch
      {{}, {{"GITHUB_SHA", " abc123 "}, {"GITHUB_HEAD_REF", " "}, {"GITHUB_REF_NAME", "feature/x"}}, false, "abc123",
       "feature/x"},
      {{}, {{"CIRCLE_SHA1", "c1"}, {"GIT_COMMIT", "g1"}, {"GIT_BRANCH", "release"}}, true, "c1", "release"},
      {{"--revision", "r1", "--branch", "b1"}, {{"GITHUB_SHA", "abc123"}, {"GITHUB_REF_NAME", "x"}}, false, "r1", "b1"},
  };
  for (const auto& c : cases) {
    // Each case sets its own checkout, since the one before may have left the repository detached.
    repo.git(c.detach ? "checkout -q --detach" : "checkout -q main");
    mock().clearRequests();
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {"--dry-run", "--quiet"});
    // The working directory is the repository here instead of the default "/", so that git has
    // something to report.
    const Outcome o = utest(args, input, c.env, repo.dir());
    ASSERT_EQ(o.code, 0) << o.err;
    const json::Document run = sentRuns().at(0);
    // A field that was not sent reads as "", which is how the table writes the missing branch of a
    // detached checkout.
    EXPECT_EQ(run.value("revision", ""), c.revision);
    EXPECT_EQ(run.value("branch", ""), c.branch);
  }
}

TEST_F(TestRuns, BadInputIsRefusedBeforeAnyRequest) {
  const std::string truncated = reportFile("truncated.xml");
  // The directory "/" follows a valid report, which must not be uploaded on its own. The binary
  // input is given its length of 18, because a string made from the literal alone would end at the
  // first NUL byte. A report without tests is no error for utest and gives 0, whereas test sync
  // refuses it with 1.
  const struct {
    std::vector<std::string> args;
    std::string input;
    int code;
    std::string err;
  } cases[] = {
      {{"/nonexistent/report.json"}, "", 1,
       "ruvelo: open " + ShownPath("/nonexistent/report.json") + ": no such file or directory\n"},
      {{reportFile("pytest.xml"), "/"}, "", 1, "ruvelo: read " + ShownPath("/") + ": is a directory\n"},
      {{}, "", 1, "ruvelo: stdin: parse go-text: no test results found (run `go test -v` or `go test -json`)\n"},
      {{}, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), 1,
       "ruvelo: stdin: parse go-text: no test results found (run `go test -v` or `go test -json`)\n"},
      {{truncated}, "", 1, "ruvelo: " + truncated + ": parse junit: "},
      {{"--format", "xml"}, "", 1, "ruvelo: unknown format \"xml\" (use auto, go-json, go-text, junit, trx, nunit3, xunit2, cucumber, tap)\n"},
      {{"--identifier-style", "Name"}, "", 1, "ruvelo: --identifier-style must be \"package\" or \"name\"\n"},
      {{reportFile("no-tests.xml")}, "", 0, ""},
  };
  for (const auto& c : cases) {
    mock().clearRequests();
    const Outcome o = utest(c.args, c.input);
    EXPECT_EQ(o.code, c.code) << o.err;
    // Only the beginning is compared, because the message for the truncated file goes on with the
    // XML parser's own details.
    EXPECT_EQ(o.err.substr(0, c.err.size()), c.err);
    EXPECT_TRUE(mock().requests().empty()) << o.err;
  }
  // The table has no column for standard output, so the report without tests is run once more to
  // check its summary.
  const Outcome o = utest({reportFile("no-tests.xml")});
  EXPECT_EQ(o.out, "\nruvelo: 0 tests parsed (0 passed, 0 failed, 0 skipped)\nruvelo: nothing to upload\n");
}

}  // namespace
