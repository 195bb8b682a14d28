/*
 * Runs ParseText over literal `go test` output, verbose and quiet, and checks the results, the
 * package errors and the test each output line is credited to. The parser has only the order of
 * lines to go by: results wait until a package line names their package, and plain lines belong to
 * the running test or else to the last failed one. The later tests cover what happens when the
 * package line is missing, a line almost fits a known shape, or nothing usable is found.
 */
#include <gtest/gtest.h>

#include <string>

#include "ingest/gotest/gotest.h"
#include "ingest/report/testing.h"

namespace gotest {
namespace {

// `go test -v ./...` over a failing package, a passing one and one without tests.
constexpr std::string_view kVerbose = R"(=== RUN   TestAdd
--- PASS: TestAdd (0.00s)
=== RUN   TestDiv
=== RUN   TestDiv/by_zero
    calc_test.go:21: want error, got 0
--- FAIL: TestDiv (0.01s)
    --- FAIL: TestDiv/by_zero (0.00s)
=== RUN   TestNet
    calc_test.go:30: no network
--- SKIP: TestNet (0.00s)
=== RUN   TestB
    calc_test.go:40: first
    calc_test.go:41: second
--- FAIL: TestB (1.25s)
FAIL
exit status 1
FAIL	example.com/calc	0.015s
=== RUN   TestOther
--- PASS: TestOther (0.00s)
PASS
ok  	example.com/other	0.003s
?   	example.com/cmd	[no test files]
)";

// `go test ./...` without -v: only failures are shown, their output after them.
constexpr std::string_view kQuiet =
    "--- FAIL: TestB (0.00s)\r\n"
    "    calc_test.go:40: first\r\n"
    "    calc_test.go:41: second\r\n"
    "FAIL\r\n"
    "FAIL\texample.com/calc\t0.015s\r\n"
    "ok  \texample.com/other\t(cached)\r\n"
    "FAIL\r\n";

// A parse error is recorded as a test failure and yields an empty report, so callers can go on
// without checking.
report::Report parsedText(std::string_view input, bool qualify = true) {
  base::StringReader in{std::string(input)};
  base::Result<report::Report> r = ParseText(in, qualify);
  EXPECT_TRUE(r.ok()) << r.error().Message();
  return r.ok() ? *r : report::Report{};
}

// The message of by_zero comes before both FAIL lines and goes to the subtest, whose frame was the
// last one, so TestDiv has no output. "exit status 1" comes after TestB has failed and is added to
// it, while a bare FAIL or PASS line is dropped. Seconds become milliseconds: 1.25 gives 1250.
TEST(ParseText, VerboseOutput) {
  const report::Report r = parsedText(kVerbose);
  EXPECT_EQ(r.Results,
            (std::vector<report::Result>{
                {"example.com/calc.TestAdd", "passed", "", 0},
                {"example.com/calc.TestDiv", "failed", "", 10},
                {"example.com/calc.TestDiv/by_zero", "failed", "    calc_test.go:21: want error, got 0\n", 0},
                {"example.com/calc.TestNet", "skipped", "", 0},
                {"example.com/calc.TestB", "failed",
                 "    calc_test.go:40: first\n    calc_test.go:41: second\nexit status 1\n", 1250},
                {"example.com/other.TestOther", "passed", "", 0},
            }));
  // The FAIL line of example.com/calc adds no error because failed tests already account for it.
  EXPECT_TRUE(r.Errors.empty());
  EXPECT_EQ(parsedText(kVerbose, false).Results[2].Identifier, "TestDiv/by_zero");
}

// There is no frame here, so no test is running when the messages arrive, and they go to the last
// failed test. The carriage returns are gone from the output, but the indent stays.
TEST(ParseText, QuietOutputBelongsToTheFailureBeforeIt) {
  const report::Report r = parsedText(kQuiet);
  ASSERT_EQ(r.Results.size(), 1u);
  EXPECT_EQ(r.Results[0].Identifier, "example.com/calc.TestB");
  EXPECT_EQ(r.Results[0].Output, "    calc_test.go:40: first\n    calc_test.go:41: second\n");
}

// The compiler messages come before any test and have no owner, so they are dropped. TestSetup
// passed, which leaves the panic line without an owner too; the package's FAIL line then finds no
// failed result and becomes an error.
TEST(ParseText, PackageFailuresWithoutAFailedTest) {
  const report::Report r = parsedText(
      "# example.com/broken [example.com/broken.test]\n"
      "./broken.go:3:1: syntax error: non-declaration statement outside function body\n"
      "FAIL\texample.com/broken [build failed]\n"
      "=== RUN   TestSetup\n"
      "--- PASS: TestSetup (0.00s)\n"
      "panic: database unreachable\n"
      "FAIL\texample.com/db\t0.002s\n"
      "FAIL\n");
  EXPECT_EQ(r.Errors,
            (std::vector<std::string>{"example.com/broken: build failed", "example.com/db: failed outside any test"}));
  ASSERT_EQ(r.Results.size(), 1u);
  EXPECT_EQ(r.Results[0].Identifier, "example.com/db.TestSetup");
}

// A "[build failed]" line clears the collected output before the pending results are moved to the
// report, so the result survives but its message does not.
TEST(ParseText, AFailedTestOfABrokenBuildKeepsNoOutput) {
  const report::Report r = parsedText(
      "--- FAIL: TestA (0.00s)\n"
      "    a_test.go:1: boom\n"
      "FAIL\texample.com/a [build failed]\n");
  ASSERT_EQ(r.Results.size(), 1u);
  EXPECT_EQ(r.Results[0].Identifier, "example.com/a.TestA");
  EXPECT_EQ(r.Results[0].Output, "");
  EXPECT_EQ(r.Errors, std::vector<std::string>{"example.com/a: build failed"});
}

// Qualified names are asked for, but the end of the input closes the results with an empty path,
// so nothing is put in front. The time "0.abc s" stops matching after "0.", while "1.2.3" has only
// digits and dots: the line counts as a result and its duration comes out as 0.
TEST(ParseText, ResultsWithoutAPackageLineKeepTheirBareNames) {
  const report::Report r = parsedText(
      "=== RUN   TestA\n"
      "    a_test.go:7: broken\n"
      "--- FAIL: TestA (0.abc s)\n"  // not a result line: an output line of TestA
      "--- FAIL: TestA (1.2.3s)\n");
  EXPECT_EQ(r.Results, (std::vector<report::Result>{
                           {"TestA", "failed", "    a_test.go:7: broken\n--- FAIL: TestA (0.abc s)\n", 0}}));
}

// Each near miss lacks one piece, such as the blank after RUN or the digits before "s)", and falls
// through to the output of the running TestA. The last line shows what a result line tolerates: a
// tab as indent and trailing text.
TEST(ParseText, LinesThatNearlyHaveAShapeAreOutput) {
  const std::string nearMisses =
      "=== RUNTestB\n"
      "=== RUN\n"
      "--- PASS:TestA (0.1s)\n"
      "--- PASS: TestA(0.1s)\n"
      "--- PASS: TestA (s)\n"
      "--- DONE: TestA (0.1s)\n"
      "okay\texample.com/x\n"
      "FAILED\texample.com/x\n"
      "ok\n";
  const report::Report r = parsedText("=== RUN   TestA\n" + nearMisses + "\t--- FAIL: TestA (0.25s) trailing\n");
  EXPECT_EQ(r.Results, (std::vector<report::Result>{{"TestA", "failed", nearMisses, 250}}));
}

// A frame is enough to prove that this is test output, so the report is empty instead of an error.
// Tests that never finish get no result.
TEST(ParseText, FramesAloneGiveAnEmptyReport) {
  const report::Report r = parsedText("=== RUN   TestA\n=== RUN   TestA/sub\n");
  EXPECT_TRUE(r.Results.empty());
  EXPECT_TRUE(r.Errors.empty());
}

// A passing package line alone does not count: it adds neither a result nor an error, and no frame
// or result line was seen.
TEST(ParseText, FailsWithoutResults) {
  for (std::string_view input : {"", "PASS\nok  \texample.com/calc\t0.01s\n", "hello\n\xff\xfe\x01\n",
                                 "{\"Action\":\"pass\"}\n"}) {
    base::StringReader in{std::string(input)};
    base::Result<report::Report> r = ParseText(in, true);
    ASSERT_FALSE(r.ok()) << input;
    EXPECT_EQ(r.error().Message(), "no test results found (run `go test -v` or `go test -json`)");
  }
}

}  // namespace
}  // namespace gotest
