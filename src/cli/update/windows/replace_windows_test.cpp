// What replacing the executable means on Windows: a running executable may
// be renamed but neither deleted nor replaced, which is why the old one
// stays beside the new one as ".old" until the next update.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/fs.h"
#include "base/io.h"
#include "cli/update/replace.h"
#include "cli/update/testdir.h"

namespace update {
namespace {

std::string fileText(const std::string& path) {
  const auto text = base::ReadFile(path);
  return text.ok() ? *text : "<" + text.error().Message() + ">";
}

// A copy of this test program at path, started and held before it runs
// anything, so that its file is a running executable's image.
class runningCopy {
 public:
  explicit runningCopy(const std::string& path) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::filesystem::copy_file(std::filesystem::path(std::wstring(self, n)), std::filesystem::path(path));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = std::filesystem::path(path).wstring();
    started_ = CreateProcessW(command.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                              nullptr, &startup, &process_);
  }
  ~runningCopy() { stop(); }
  bool started() const { return started_; }
  void stop() {
    if (!started_) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    started_ = false;
  }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

TEST(ReplaceWindows, RenamesTheRunningExecutableAside) {
  TestDir dir;
  const std::string exe = dir / "ruvelo.exe";
  runningCopy running(exe);
  ASSERT_TRUE(running.started()) << GetLastError();
  const std::string before = fileText(exe);
  // What the swap works around.
  EXPECT_FALSE(DeleteFileW(std::filesystem::path(exe).wstring().c_str()));

  ASSERT_FALSE(Replace(exe, "MZ new build"));
  EXPECT_EQ(fileText(exe), "MZ new build");
  EXPECT_EQ(fileText(exe + ".old"), before);
  // While it runs the old one stays; the next update removes it.
  CleanupOld(exe);
  EXPECT_EQ(dirNames(dir.path()), (std::vector<std::string>{"ruvelo.exe", "ruvelo.exe.old"}));
  running.stop();
  CleanupOld(exe);
  EXPECT_EQ(dirNames(dir.path()), std::vector<std::string>{"ruvelo.exe"});
}

}  // namespace
}  // namespace update
