#include "base/path_style.h"

#include <gtest/gtest.h>

#include <vector>

namespace base {
namespace {

struct OneArgCase {
  std::string path, want;
};

TEST(PosixPaths, OnlySlashSeparatesAndSlashIsTheRoot) {
  constexpr PathStyle kPosix = PathStyle::Posix;
  EXPECT_EQ(AbsPath(kPosix, "/work/repo", "sub/../x.md"), "/work/repo/x.md");
  EXPECT_EQ(AbsPath(kPosix, "/work", "/etc//passwd"), "/etc/passwd");
  EXPECT_EQ(DirName(kPosix, "/a/b/c"), "/a/b");
  EXPECT_EQ(DirName(kPosix, "c"), ".");
  EXPECT_EQ(DirName(kPosix, "/c"), "/");
  EXPECT_EQ(DirName(kPosix, "/"), "/");
  EXPECT_EQ(BaseName(kPosix, "/a/b/"), "b");
  EXPECT_EQ(CleanPath(kPosix, "../a/./b/.."), "../a");
  EXPECT_EQ(CleanPath(kPosix, "C:\\a/../b"), "b");  // a backslash is part of a name
  EXPECT_EQ(JoinPath(kPosix, "/a\\", "x"), "/a\\/x");
  EXPECT_TRUE(IsAbsolutePath(kPosix, "/x"));
  EXPECT_FALSE(IsAbsolutePath(kPosix, "C:\\x"));
}

TEST(WindowsPaths, CleanPathKeepsTheDriveOrShareAndWritesBackslashes) {
  for (const OneArgCase& c : std::vector<OneArgCase>{{"C:\\a\\b\\..\\c", "C:\\a\\c"},
                                                     {"C:/a//b/./", "C:\\a\\b"},
                                                     {"c:\\..\\..\\x", "c:\\x"},
                                                     {"C:\\", "C:\\"},
                                                     {"C:", "C:"},
                                                     {"C:a\\..\\..", "C:.."},
                                                     {"\\\\server\\share", "\\\\server\\share\\"},
                                                     {"//server/share/a/../..", "\\\\server\\share\\"},
                                                     {"\\\\server\\share\\a\\.\\b", "\\\\server\\share\\a\\b"},
                                                     {"\\a\\..\\b", "\\b"},
                                                     {"a/b\\..", "a"},
                                                     {"..\\a", "..\\a"},
                                                     {"", "."}}) {
    EXPECT_EQ(CleanPath(PathStyle::Windows, c.path), c.want) << c.path;
  }
}

TEST(WindowsPaths, DirNameStopsAtTheRoot) {
  // The repository file is looked for from a directory upward until
  // DirName gives back what it was given.
  for (const OneArgCase& c : std::vector<OneArgCase>{{"C:\\work\\repo", "C:\\work"},
                                                     {"C:\\work", "C:\\"},
                                                     {"C:\\", "C:\\"},
                                                     {"C:/work/repo/", "C:\\work\\repo"},
                                                     {"C:file", "C:"},
                                                     {"C:", "C:"},
                                                     {"\\\\server\\share\\repo\\sub", "\\\\server\\share\\repo"},
                                                     {"\\\\server\\share\\repo", "\\\\server\\share\\"},
                                                     {"\\\\server\\share\\", "\\\\server\\share\\"},
                                                     {"\\\\server\\share", "\\\\server\\share\\"},
                                                     {"name", "."}}) {
    EXPECT_EQ(DirName(PathStyle::Windows, c.path), c.want) << c.path;
  }
  std::vector<std::string> walked;
  for (std::string d = "\\\\srv\\share\\a\\b";; d = DirName(PathStyle::Windows, d)) {
    walked.push_back(d);
    if (DirName(PathStyle::Windows, d) == d) break;
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"\\\\srv\\share\\a\\b", "\\\\srv\\share\\a", "\\\\srv\\share\\"}));
}

TEST(WindowsPaths, BaseNameAndJoin) {
  for (const OneArgCase& c : std::vector<OneArgCase>{{"C:\\a\\b.txt", "b.txt"},
                                                     {"C:/a/b/", "b"},
                                                     {"C:b", "b"},
                                                     {"\\\\server\\share\\x", "x"},
                                                     {"a/b\\c", "c"}}) {
    EXPECT_EQ(BaseName(PathStyle::Windows, c.path), c.want) << c.path;
  }
  EXPECT_EQ(JoinPath(PathStyle::Windows, "C:\\work", "x"), "C:\\work\\x");
  EXPECT_EQ(JoinPath(PathStyle::Windows, "C:\\", "x"), "C:\\x");
  EXPECT_EQ(JoinPath(PathStyle::Windows, "C:/work/", "x"), "C:/work/x");
}

TEST(WindowsPaths, AbsolutePaths) {
  struct Case {
    std::string cwd, path, want;
    bool absolute;
  };
  for (const Case& c : std::vector<Case>{{"C:\\work", "D:\\x\\..\\y", "D:\\y", true},
                                         {"C:\\work", "\\\\srv\\share\\x", "\\\\srv\\share\\x", true},
                                         {"C:\\work", "sub\\..\\file", "C:\\work\\file", false},
                                         {"C:\\work", "..\\..\\..", "C:\\", false},
                                         {"C:\\work", "\\top", "C:\\top", false},
                                         {"\\\\srv\\share\\repo", "\\top", "\\\\srv\\share\\top", false},
                                         {"C:\\work", "c:sub", "C:\\work\\sub", false},
                                         {"C:\\work", "D:sub", "D:\\sub", false},
                                         {"C:\\work", "/x", "C:\\x", false}}) {
    EXPECT_EQ(AbsPath(PathStyle::Windows, c.cwd, c.path), c.want) << c.cwd << " " << c.path;
    EXPECT_EQ(IsAbsolutePath(PathStyle::Windows, c.path), c.absolute) << c.path;
  }
}

}  // namespace
}  // namespace base
