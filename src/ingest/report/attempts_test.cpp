/*
 * Runs MergeAttempts on small hand-made lists and compares the merged results and the flaky tests,
 * first with a limit too large to cut anything, then without repeats, then with a limit that
 * shortens both outputs.
 */
#include "ingest/report/attempts.h"

#include <gtest/gtest.h>

#include "ingest/report/testing.h"

namespace report {
namespace {

TEST(MergeAttempts, EachTestOnceWithItsLastOutcomeAndEveryAttemptsOutput) {
  Result failedFirst{"p.TestA", "failed", "a_test.go:7: boom\n", 30};
  failedFirst.Where = 1;
  std::vector<Result> results = {
      failedFirst,
      {"p.TestB", "passed", "", 1},
      {"p.TestA", "passed", "", 20},
      {"p.TestC", "failed", "first", 1},
      {"p.TestC", "failed", "second\n", 2},
      {"p.TestD", "skipped", "", 0},
      {"p.TestD", "passed", "", 5},
  };
  const std::vector<Flaky> flaky = MergeAttempts(results, 65536);
  EXPECT_EQ(flaky, (std::vector<Flaky>{{"p.TestA", 1, 2}}));
  // The passing attempt has no output and so gets no header, yet the count still says 2. Its
  // missing place is filled from the failed attempt.
  Result a{"p.TestA", "passed", "--- attempt 1 of 2: failed ---\na_test.go:7: boom\n", 20};
  a.Where = 1;
  EXPECT_EQ(results, (std::vector<Result>{
                         a,
                         {"p.TestB", "passed", "", 1},
                         // Attempts that agree are one test, not a flaky one.
                         {"p.TestC", "failed",
                          "--- attempt 1 of 2: failed ---\nfirst\n--- attempt 2 of 2: failed ---\nsecond\n", 2},
                         {"p.TestD", "passed", "", 5},
                     }));

  // A run without repeats is left as it is.
  std::vector<Result> once = {{"x", "failed", "out", 1}, {"y", "passed", "", 2}};
  const std::vector<Result> before = once;
  EXPECT_TRUE(MergeAttempts(once, 10).empty());
  EXPECT_EQ(once, before);
}

TEST(MergeAttempts, OutputStaysWithinTheLimitEachAttemptKeepingItsTail) {
  std::vector<Result> results = {
      {"t", "failed", std::string(1000, 'a') + "A\n", 0},
      {"t", "failed", std::string(1000, 'b') + "\xC3\xA9" + "B\n", 0},
  };
  MergeAttempts(results, 200);
  ASSERT_EQ(results.size(), 1u);
  const std::string& out = results[0].Output;
  EXPECT_LE(out.size(), 200u);
  EXPECT_TRUE(out.starts_with("--- attempt 1 of 2: failed ---\naaa")) << out;
  EXPECT_NE(out.find("A\n--- attempt 2 of 2: failed ---\nbbb"), std::string::npos) << out;
  // After its 31-byte header this attempt keeps 69 bytes: 65 times b, the two-byte character, B
  // and a line feed. The literal is split because B is a hex digit and would otherwise extend the
  // escape before it.
  EXPECT_TRUE(out.ends_with("b\xC3\xA9" "B\n")) << out;
}

}  // namespace
}  // namespace report
