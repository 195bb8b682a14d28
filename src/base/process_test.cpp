#include "base/process.h"

#include <gtest/gtest.h>

#include "base/fs_testing.h"

namespace base {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNoShell = "no sh on Windows: base/windows/process_windows_test.cpp runs these with cmd";

TEST(ProgramOutput, ReturnsWhatTheProgramPrintsInItsDirectory) {
  if (testing::OnWindows()) GTEST_SKIP() << kNoShell;
  Result<std::string> r = ProgramOutput({"sh", "-c", "pwd; echo oops >&2"}, "/tmp", 5s);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_EQ(*r, "/tmp\n");
}

TEST(ProgramOutput, FailuresAreErrors) {
  if (testing::OnWindows()) GTEST_SKIP() << kNoShell;
  EXPECT_FALSE(ProgramOutput({"sh", "-c", "echo partial; exit 3"}, "", 5s).ok());
  EXPECT_FALSE(ProgramOutput({"sh", "-c", "kill -9 $$"}, "", 5s).ok());
  EXPECT_FALSE(ProgramOutput({"ruvelo-no-such-program"}, "", 5s).ok());
  EXPECT_FALSE(ProgramOutput({"sh", "-c", "pwd"}, testing::TempDir() + "/absent", 5s).ok());

  const auto start = std::chrono::steady_clock::now();
  Result<std::string> slow = ProgramOutput({"sleep", "10"}, "", 200ms);
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.error().Message(), "sleep did not finish within 200 ms");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace base
