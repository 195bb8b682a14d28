/*
 * Runs the swap in scratch directories, checking file contents and directory listings after a
 * success, a failed second rename and a missing executable.
 */
#include "cli/update/replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "base/fs.h"
#include "base/io.h"
#include "cli/update/testdir.h"

namespace update {
namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readFile(const std::string& path) {
  const auto text = base::ReadFile(path);
  // A failed read returns its message in angle brackets, so it shows up in the comparison instead
  // of ending the test.
  return text.ok() ? *text : "<" + text.error().Message() + ">";
}

TEST(Replace, KeepsTheOldOneUntilCleanedUp) {
  TestDir dir;
  const std::string exe = dir / "ruvelo.exe";
  writeFile(exe, "old");
  // This stale backup must give way: afterwards the .old file has to read "old", not "older".
  writeFile(exe + ".old", "older");

  ASSERT_FALSE(Replace(exe, "new"));
  EXPECT_EQ(readFile(exe), "new");
  EXPECT_EQ(readFile(exe + ".old"), "old");
  EXPECT_EQ(dirNames(dir.path()), (std::vector<std::string>{"ruvelo.exe", "ruvelo.exe.old"}));

  CleanupOld(exe);
  EXPECT_EQ(dirNames(dir.path()), std::vector<std::string>{"ruvelo.exe"});
  CleanupOld(exe);  // nothing left to remove is fine
}

TEST(Replace, RestoresTheOriginalWhenTheFinalRenameFails) {
  TestDir dir;
  const std::string exe = dir / "ruvelo";
  writeFile(exe, "old");

  const base::Error err = replace(exe, "new", [](const std::string& from, const std::string& to) {
    // Fails only the rename that starts from the temporary file, so moving the old executable
    // aside and putting it back both really happen. The prefix must match the one replace gives
    // its temporary file.
    if (base::BaseName(from).starts_with(".ruvelo-update-")) return base::PathError("rename", from + " " + to, EIO);
    return base::Rename(from, to);
  });
  ASSERT_TRUE(err);
  EXPECT_TRUE(base::IsOSError(err, EIO));
  EXPECT_EQ(readFile(exe), "old");
  EXPECT_EQ(dirNames(dir.path()), std::vector<std::string>{"ruvelo"});
}

TEST(Replace, FailsWithoutAnExecutableToMoveAside) {
  TestDir dir;
  // The failed permission lookup merely leaves the mode at 0755; the ENOENT comes from the first
  // rename.
  const base::Error missing = Replace(dir / "ruvelo", "new");
  ASSERT_TRUE(missing);
  EXPECT_TRUE(base::IsOSError(missing, ENOENT)) << missing.Message();
  EXPECT_TRUE(dirNames(dir.path()).empty());
}

}  // namespace
}  // namespace update
