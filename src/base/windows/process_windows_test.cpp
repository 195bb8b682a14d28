/*
 * Runs real Windows programs through ProgramOutput to check the text it returns, the wording of
 * its errors and its time limit, then checks the path ExecutablePath gives for the test's own
 * executable.
 */
#include <gtest/gtest.h>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "base/process.h"
#include "base/text.h"

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(ProgramOutputOnWindows, ReturnsWhatTheProgramPrintsInItsDirectory) {
  const std::string dir = testing::TempDir();
  // A bare cd prints the working directory, while oops goes to standard error, so the comparison
  // below fails if the two streams are mixed.
  Result<std::string> r = ProgramOutput({"cmd", "/d", "/c", "cd & echo oops 1>&2"}, dir, 10s);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_EQ(ToLower(TrimSpace(*r)), ToLower(dir));
}

TEST(ProgramOutputOnWindows, FailuresAreErrors) {
  EXPECT_FALSE(ProgramOutput({"cmd", "/d", "/c", "echo partial & exit 3"}, "", 10s).ok());
  const Result<std::string> missing = ProgramOutput({"ruvelo-no-such-program"}, "", 10s);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Message(), "run ruvelo-no-such-program: no such file or directory");
  EXPECT_FALSE(ProgramOutput({"cmd", "/d", "/c", "cd"}, testing::TempDir() + "\\nonexistent", 10s).ok());

  const auto start = std::chrono::steady_clock::now();
  // Thirty echo requests, about a second apart, far outlast 300 ms. The 10 s bound below shows
  // that the call does not wait for ping to end.
  Result<std::string> slow = ProgramOutput({"ping", "-n", "30", "127.0.0.1"}, "", 300ms);
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.error().Message(), "ping did not finish within 300 ms");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(ExecutablePathOnWindows, NamesTheRunningProgram) {
  const Result<std::string> exe = ExecutablePath();
  ASSERT_TRUE(exe.ok()) << exe.error().Message();
  EXPECT_TRUE(ToLower(*exe).ends_with("base_test.exe")) << *exe;
  EXPECT_TRUE(IsAbsolutePath(*exe));
}

}  // namespace
}  // namespace base
