#include "base/windows/command_line.h"

#include <gtest/gtest.h>

#include "base/fs_testing.h"
#include "base/windows/win32.h"

#include <shellapi.h>

namespace base {
namespace {

// What a program started with the command line gets as its arguments, by
// the rules the C runtime and CommandLineToArgvW share.
std::vector<std::string> splitAsAProgramWould(const std::string& line) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(Widen(line).c_str(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return out;
}

TEST(QuoteCommandLine, EachArgumentArrivesAsItWas) {
  const std::vector<std::vector<std::string>> cases = {
      {"git", "rev-parse", "HEAD"},
      {"prog", "two words", "", "tab\there"},
      {"prog", "say \"hi\"", "\"", "\\\"", "end\\"},
      {"prog", "C:\\Program Files\\dir\\", "a\\\\b", "trailing\\\\"},
      {"prog", "Grüße", "日本語 テキスト", "emoji \xF0\x9F\x98\x80"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(splitAsAProgramWould(QuoteCommandLine(args)), args) << QuoteCommandLine(args);
  }
  EXPECT_EQ(QuoteCommandLine({"git", "log", "-1"}), "git log -1");  // plain ones stay plain
}

TEST(FindProgram, LooksThroughPathWithPathextAndPassesOverBatchFiles) {
  const std::string first = testing::TempDir(), second = testing::TempDir();
  testing::WriteTextFile(JoinPath(first, "tool.cmd"), "@echo off");
  testing::WriteTextFile(JoinPath(first, "only.bat"), "@echo off");
  testing::WriteTextFile(JoinPath(second, "tool.EXE"), "MZ");
  testing::WriteTextFile(JoinPath(second, "plain"), "MZ");
  testing::MakeDir(JoinPath(first, "dir.exe"));
  const std::string path = first + ";\"" + second + "\";";
  const std::string pathext = ".COM;.CMD;.EXE;.BAT";

  EXPECT_EQ(FindProgram("tool", path, pathext), JoinPath(second, "tool.EXE"));
  EXPECT_EQ(FindProgram("TOOL.exe", path, pathext), JoinPath(second, "TOOL.exe"));
  EXPECT_EQ(FindProgram("only", path, pathext), std::nullopt);
  EXPECT_EQ(FindProgram("only.bat", path, pathext), std::nullopt);
  EXPECT_EQ(FindProgram("plain", path, pathext), std::nullopt);  // no extension of PATHEXT's
  EXPECT_EQ(FindProgram("dir", path, pathext), std::nullopt);
  EXPECT_EQ(FindProgram("tool", path, ""), JoinPath(second, "tool.EXE"));  // PATHEXT unset: .COM and .EXE
  // A name with a directory part is taken as it is, not looked for.
  EXPECT_EQ(FindProgram(JoinPath(second, "tool"), "", pathext), JoinPath(second, "tool.EXE"));
  EXPECT_EQ(FindProgram("sub\\tool", path, pathext), std::nullopt);
}

}  // namespace
}  // namespace base
