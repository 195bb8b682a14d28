// What replacing the executable means on POSIX systems: the new file takes
// the old one's permissions, and a running program keeps running from the
// file it was started from.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "base/fs.h"
#include "base/io.h"
#include "cli/update/replace.h"
#include "cli/update/testdir.h"

namespace update {
namespace {

// The mode is set by chmod after the write because the umask would cut down a mode given at
// creation. The temporary stream closes at the end of its statement, so the text is on disk before
// the mode changes.
void writeModeFile(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
}

// An unreadable file gives its error in angle brackets, so a failed comparison shows why.
std::string contents(const std::string& path) {
  const auto text = base::ReadFile(path);
  return text.ok() ? *text : "<" + text.error().Message() + ">";
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  // A file that cannot be examined counts as mode 0, which none of the expected modes equals.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(ReplacePosix, KeepsPermissionsAndAddsOwnerExecute) {
  TestDir dir;
  const std::string exe = dir / "ruvelo";
  writeModeFile(exe, "old", 0640);
  ASSERT_FALSE(Replace(exe, "new"));
  EXPECT_EQ(contents(exe), "new");
  // 0640 plus the owner's execute bit 0100 is 0740; the group keeps its read bit and gains no
  // execute.
  EXPECT_EQ(modeOf(exe), 0740u);
}

TEST(ReplacePosix, LeavesNothingBehindWhereItMayNotWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TestDir dir;
  const std::string exe = dir / "ruvelo";
  writeModeFile(exe, "old", 0755);
  ::chmod(dir.path().c_str(), 0555);
  const base::Error denied = Replace(exe, "new");
  ::chmod(dir.path().c_str(), 0755);
  // Checked only after the directory is writable again, since a failed ASSERT returns at once.
  ASSERT_TRUE(denied);
  EXPECT_TRUE(base::IsOSError(denied, EACCES)) << denied.Message();
  EXPECT_EQ(contents(exe), "old");
  // The listing would also show a temporary file or an .old copy.
  EXPECT_EQ(dirNames(dir.path()), std::vector<std::string>{"ruvelo"});
}

TEST(ReplacePosix, ReplacesARunningExecutable) {
  TestDir dir;
  const std::string exe = dir / "sleeper";
  std::filesystem::copy_file("/bin/sleep", exe);
  ::chmod(exe.c_str(), 0755);

  pid_t pid = 0;
  char arg0[] = "sleeper", arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);

  const std::string replacement = contents("/bin/true");
  const base::Error err = Replace(exe, replacement);
  // Signal 0 delivers nothing; it only asks whether the process exists.
  EXPECT_EQ(::kill(pid, 0), 0) << "the running program is untouched";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  // The child is killed and reaped first, so a failure here leaves no process behind.
  ASSERT_FALSE(err) << err.Message();
  EXPECT_EQ(contents(exe), replacement);
  EXPECT_EQ(contents(exe + ".old"), contents("/bin/sleep"));
  EXPECT_EQ(modeOf(exe), 0755u);
}

}  // namespace
}  // namespace update
