/*
 * Feeds literal `go test -json` streams to ParseJSON and compares the report, its results in order
 * and its package errors, with the expected one. Tests that expect a report go through parsedJSON,
 * which wraps the text in a reader and turns a parse error into a test failure; tests that expect
 * an error call ParseJSON themselves. Together they pin down which lines count as events, which
 * output a result keeps and when a failed package is an error of its own. The last test covers
 * isFrame, which tells the runner's own lines from what a test printed.
 */
#include <gtest/gtest.h>

#include <string>

#include "ingest/gotest/gotest.h"
#include "ingest/report/testing.h"

namespace gotest {
namespace {

using namespace std::literals;

// What `go test -json ./...` writes for a package with a passing test, a
// failing test with a failing subtest, and a skipped test.
constexpr std::string_view kCalcRun =
    R"({"Time":"2024-05-02T10:00:00.1+02:00","Action":"start","Package":"example.com/calc"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"run","Package":"example.com/calc","Test":"TestAdd"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestAdd","Output":"=== RUN   TestAdd\n"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestAdd","Output":"    calc_test.go:9: adding\n"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestAdd","Output":"--- PASS: TestAdd (0.00s)\n"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"pass","Package":"example.com/calc","Test":"TestAdd","Elapsed":0.0049}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"run","Package":"example.com/calc","Test":"TestDiv"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestDiv","Output":"=== RUN   TestDiv\n","OutputType":"frame"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"run","Package":"example.com/calc","Test":"TestDiv/by_zero"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestDiv/by_zero","Output":"=== RUN   TestDiv/by_zero\n","OutputType":"frame"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestDiv/by_zero","Output":"    calc_test.go:21: want error, got 0\n","OutputType":"error"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestDiv/by_zero","Output":"    --- FAIL: TestDiv/by_zero (0.00s)\n"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"fail","Package":"example.com/calc","Test":"TestDiv/by_zero","Elapsed":0}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestDiv","Output":"    calc_test.go:25: parent says\n"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestDiv","Output":"--- FAIL: TestDiv (0.01s)\n","OutputType":"frame"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"fail","Package":"example.com/calc","Test":"TestDiv","Elapsed":0.012}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"run","Package":"example.com/calc","Test":"TestNet"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"output","Package":"example.com/calc","Test":"TestNet","Output":"    calc_test.go:30: no network\n"}
{"Time":"2024-05-02T10:00:00.2+02:00","Action":"skip","Package":"example.com/calc","Test":"TestNet","Elapsed":0}
{"Time":"2024-05-02T10:00:00.3+02:00","Action":"output","Package":"example.com/calc","Output":"FAIL\n"}
{"Time":"2024-05-02T10:00:00.3+02:00","Action":"output","Package":"example.com/calc","Output":"FAIL\texample.com/calc\t0.015s\n"}
{"Time":"2024-05-02T10:00:00.3+02:00","Action":"fail","Package":"example.com/calc","Elapsed":0.015}
)";

// A package that does not compile, as the build reports it.
constexpr std::string_view kBrokenBuild =
    R"({"ImportPath":"example.com/broken [example.com/broken.test]","Action":"build-output","Output":"# example.com/broken [example.com/broken.test]\n"}
{"ImportPath":"example.com/broken [example.com/broken.test]","Action":"build-output","Output":"./broken.go:3:1: syntax error: non-declaration statement outside function body\n\n"}
{"ImportPath":"example.com/broken [example.com/broken.test]","Action":"build-fail"}
{"Time":"2024-05-02T10:00:01+02:00","Action":"start","Package":"example.com/broken"}
{"Time":"2024-05-02T10:00:01+02:00","Action":"output","Package":"example.com/broken","Output":"FAIL\texample.com/broken [build failed]\n"}
{"Time":"2024-05-02T10:00:01+02:00","Action":"fail","Package":"example.com/broken","Elapsed":0,"FailedBuild":"example.com/broken [example.com/broken.test]"}
)";

// The text is copied into the reader, so a view of a temporary string is enough. On a parse error
// the helper records the failure and returns an empty report, because a failed result has no value
// to read. With `qualify`, identifiers carry the package path: example.com/calc.TestAdd instead of
// TestAdd.
report::Report parsedJSON(std::string_view input, bool qualify = true) {
  base::StringReader in{std::string(input)};
  base::Result<report::Report> r = ParseJSON(in, qualify);
  EXPECT_TRUE(r.ok()) << r.error().Message();
  return r.ok() ? *r : report::Report{};
}

// Results stand in the order of the events that finish the tests, so the subtest comes before its
// parent. Elapsed seconds are cut, not rounded, to milliseconds: 0.0049 gives 4 and 0.012 gives
// 12.
TEST(ParseJSON, OneResultPerFinishedTestWithTheOutputOfFailedOnes) {
  const report::Report r = parsedJSON(kCalcRun);
  // The lines of TestAdd and TestNet are gone because those tests did not fail. Frame lines are
  // missing from the failed tests too, both those marked with OutputType "frame" and the unmarked
  // "--- FAIL" line of by_zero. Output stays with the test its event names: "parent says" goes to
  // TestDiv, not to the subtest that ran just before.
  EXPECT_EQ(r.Results,
            (std::vector<report::Result>{
                {"example.com/calc.TestAdd", "passed", "", 4},
                {"example.com/calc.TestDiv/by_zero", "failed", "    calc_test.go:21: want error, got 0\n", 0},
                {"example.com/calc.TestDiv", "failed", "    calc_test.go:25: parent says\n", 12},
                {"example.com/calc.TestNet", "skipped", "", 0},
            }));
  EXPECT_TRUE(r.Errors.empty());  // the package failed because of its tests

  // Leaving out the package path keeps the parent's name in front of the subtest's. Index 1 is the
  // subtest, since it finishes before TestDiv.
  EXPECT_EQ(parsedJSON(kCalcRun, false).Results[1].Identifier, "TestDiv/by_zero");
}

// FailedBuild in the package's fail event carries the same text as ImportPath in the build-output
// events, brackets included, which ties the messages to the package. The error begins with the
// plain package path and drops the trailing newlines: the last message ends in two, the error in
// none. The other package in the same stream keeps its four results.
TEST(ParseJSON, ABuildFailureIsAPackageErrorWithTheCompilerOutput) {
  const report::Report r = parsedJSON(std::string(kBrokenBuild) + std::string(kCalcRun));
  EXPECT_EQ(r.Results.size(), 4u);
  EXPECT_EQ(r.Errors, std::vector<std::string>{
                          "example.com/broken: build failed\n"
                          "# example.com/broken [example.com/broken.test]\n"
                          "./broken.go:3:1: syntax error: non-declaration statement outside function body"});
}

// Each package is listed once, in the order of first mention. The line for broken comes twice;
// other gets its error from a line ending in CRLF, so its later fail event must not add "failed
// outside any test"; for late the event comes first and the text line adds nothing.
TEST(ParseJSON, ABuildFailureWrittenAsTextIsAPackageErrorWhereItStands) {
  // Go before 1.24 writes no event for a package that does not compile, only
  // its text line; a later failure of the same package adds nothing.
  const report::Report r = parsedJSON(
      "FAIL\texample.com/broken [build failed]\n"
      R"({"Action":"pass","Package":"example.com/a","Test":"TestOK"})" "\n"
      "FAIL\texample.com/other [build failed]\r\n"
      "FAIL\texample.com/broken [build failed]\n"
      R"({"Action":"fail","Package":"example.com/other","Elapsed":0})" "\n"
      R"({"Action":"fail","Package":"example.com/late","FailedBuild":"example.com/late"})" "\n"
      "FAIL\texample.com/late [build failed]\n"
      // Not the package line: other verbs, other marks, blanks in the path.
      "ok  \texample.com/a [build failed]\n"
      "FAIL\texample.com/a [setup failed]\n"
      "FAIL\texample.com/a b [build failed]\n"
      "FAIL\t [build failed]\n");
  // The single result is TestOK: its event is still read although text lines surround it.
  EXPECT_EQ(r.Results.size(), 1u);
  EXPECT_EQ(r.Errors, (std::vector<std::string>{"example.com/broken: build failed", "example.com/other: build failed",
                                                "example.com/late: build failed"}));
}

// Package b fails with no test event at all, so the failure has no result to show it and becomes
// an error, without the captured output. Package c names a failed build but has no build output,
// so its message is a single line. No error is expected for a, which has a finished test, nor for
// d, which passed.
TEST(ParseJSON, PackageFailuresOutsideTests) {
  const report::Report r = parsedJSON(
      R"({"Action":"pass","Package":"example.com/a","Test":"TestOK","Elapsed":0.1}
{"Action":"output","Package":"example.com/a","Output":"panic: boom after the tests\n"}
{"Action":"fail","Package":"example.com/a","Elapsed":0.2}
{"Action":"output","Package":"example.com/b","Output":"TestMain setup failed\n"}
{"Action":"fail","Package":"example.com/b","Elapsed":0.1}
{"Action":"fail","Package":"example.com/c","FailedBuild":"example.com/c"}
{"Action":"pass","Package":"example.com/d","Elapsed":0.1}
)");
  EXPECT_EQ(r.Results.size(), 1u);
  EXPECT_EQ(r.Errors,
            (std::vector<std::string>{"example.com/b: failed outside any test", "example.com/c: build failed"}));
}

// A line counts only when the whole of it is one well-formed event. TestA shows that a byte order
// mark at the very start and a CRLF ending are accepted; TestE that blanks around the object, even
// a no-break space, and a missing final newline are too. TestD is lost because a byte order mark
// later in the input is not skipped, and TestC because an Elapsed that is a string spoils the
// whole event.
TEST(ParseJSON, SkipsLinesThatAreNotEvents) {
  const report::Report r = parsedJSON(
      "\xEF\xBB\xBF{\"Action\":\"pass\",\"Package\":\"p\",\"Test\":\"TestA\"}\r\n"
      "go: downloading example.com/dep v1.0.0\r\n"
      "\n"
      "{\"Action\":\"pass\",\"Package\":\"p\",\"Test\":\"TestB\"\n"  // cut short
      "\x01\xff\xfe garbage {\"Action\":\"pass\"}\n"
      "{\"Action\":\"pass\",\"Package\":\"p\",\"Test\":\"TestC\",\"Elapsed\":\"soon\"}\n"
      "\xEF\xBB\xBF{\"Action\":\"pass\",\"Package\":\"p\",\"Test\":\"TestD\"}\n"
      "\t {\"Action\":\"fail\",\"Package\":\"p\",\"Test\":\"TestE\"} \u00a0");
  EXPECT_EQ(r.Results, (std::vector<report::Result>{{"p.TestA", "passed", "", 0}, {"p.TestE", "failed", "", 0}}));
}

TEST(ParseJSON, FailsWithoutEvents) {
  // The `sv` suffix matters for the last input: it holds NUL bytes, and a view built from a plain
  // char pointer would end at the first of them.
  for (std::string_view input : {""sv, "ok  \texample.com/calc\t0.01s\n"sv, "{\"Action\":\n"sv, "\x89PNG\r\n\x1a\n\0\0{}"sv}) {
    base::StringReader in{std::string(input)};
    base::Result<report::Report> r = ParseJSON(in, true);
    ASSERT_FALSE(r.ok()) << input;
    EXPECT_EQ(r.error().Message(), "no test2json events found (was the input produced by `go test -json`?)");
  }
}

TEST(ParseJSON, ALineLongerThanTheLimitIsAnError) {
  std::string input = "{\"Action\":\"pass\",\"Package\":\"p\",\"Test\":\"TestA\"}\n{\"Output\":\"";
  // 20 << 20 is 20971520 bytes, well above the limit of 16777216 (16 MiB).
  input.append(20 << 20, 'x');
  input += "\"}\n";
  base::StringReader in{std::move(input)};
  base::Result<report::Report> r = ParseJSON(in, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "line 2 is longer than 16777216 bytes");
}

// The text is passed with its newline, as an Output field holds it. Result lines may be indented
// by spaces, as those of subtests are.
TEST(IsFrame, RecognisesTheRunnersFramingLines) {
  for (std::string_view text : {"=== RUN   TestA\n", "=== PAUSE TestA\n", "=== CONT  TestA\n", "=== NAME  TestA\n",
                                "--- PASS: TestA (0.00s)\n", "    --- FAIL: TestA/x (0.00s)\n", "--- SKIP: TestA (0.00s)\n"}) {
    EXPECT_TRUE(isFrame(text)) << text;
  }
  // Near misses that must stay in a test's output: blanks alone, a tab as indent, a verb without
  // its colon, two equals signs instead of three, and a marker that is not at the start of the
  // text.
  for (std::string_view text : {"", "    ", "\t--- FAIL: TestA (0.00s)\n", "--- FAIL TestA\n", "== RUN TestA\n",
                                "    calc_test.go:9: --- FAIL:\n"}) {
    EXPECT_FALSE(isFrame(text)) << text;
  }
}

}  // namespace
}  // namespace gotest
