/*
 * Runs UpdateFileInside against real temporary directories and checks both the resulting text and
 * what is left in the directory. The changes are small lambdas: appending builds on the current
 * content, while others keep the file, fail, or record that they were called. Listing the
 * directory afterwards shows that lock and temporary files are gone after success, refusal and
 * failure alike. Cases that need symbolic links are skipped where the system cannot make them.
 */
#include "base/file_update.h"

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/fs.h"
#include "base/fs_testing.h"

namespace base {
namespace {

using testing::DirEntries;
using testing::MakeDir;
using testing::TempDir;
using testing::WriteTextFile;

// Any read failure gives "(missing)", so a comparison fails with readable text instead of
// dereferencing an error.
std::string textOf(const std::string& path) {
  Result<std::string> text = ReadFile(path);
  return text.ok() ? *text : "(missing)";
}

// A missing file counts as empty, so the first append creates it. The tail is captured by value
// because the returned function outlives the parameter.
FileChange appending(std::string tail) {
  return [tail](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
    return std::optional<std::string>(current.value_or("") + tail);
  };
}

TEST(UpdateFileInside, ReplacesTheFileWholeOrLeavesIt) {
  const std::string root = TempDir();
  const std::string path = root + "/notes.md";
  ASSERT_FALSE(UpdateFileInside(root, path, 0644, appending("one")));
  ASSERT_FALSE(UpdateFileInside(root, path, 0644, appending(" two")));
  EXPECT_EQ(textOf(path), "one two");

  // A successful Result holding nullopt: no error, and nothing to write.
  const auto keep = [](const std::optional<std::string>&) { return Result<std::optional<std::string>>(std::nullopt); };
  ASSERT_FALSE(UpdateFileInside(root, path, 0644, keep));
  EXPECT_EQ(textOf(path), "one two");
  const auto refuse = [](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
    return New("not this");
  };
  // The change's own error comes back bare, without the "write <path>: " prefix.
  EXPECT_EQ(UpdateFileInside(root, path, 0644, refuse).Message(), "not this");
  EXPECT_EQ(textOf(path), "one two");
  EXPECT_EQ(DirEntries(root), std::vector<std::string>{"notes.md"});  // no lock or temporary file stays
}

TEST(UpdateFileInside, FollowsLinksInsideTheTreeAndKeepsThem) {
  const std::string root = TempDir();
  WriteTextFile(root + "/docs/AGENTS.md", "shared");
  if (!testing::SymlinksWork()) GTEST_SKIP() << testing::kNoSymlinks;
  ASSERT_TRUE(testing::MakeSymlink("docs/AGENTS.md", root + "/CLAUDE.md"));
  ASSERT_TRUE(testing::MakeSymlink("docs", root + "/.config"));
  // Here the link is the last part of the path; in the next call it is a directory on the way to a
  // file that does not exist yet.
  ASSERT_FALSE(UpdateFileInside(root, root + "/CLAUDE.md", 0644, appending(" guide")));
  ASSERT_FALSE(UpdateFileInside(root, root + "/.config/new.json", 0644, appending("{}")));
  // Had the rename gone to the link's own path, CLAUDE.md would now be a regular file.
  EXPECT_EQ(std::filesystem::read_symlink(root + "/CLAUDE.md"), "docs/AGENTS.md");
  EXPECT_EQ(textOf(root + "/docs/AGENTS.md"), "shared guide");
  EXPECT_EQ(textOf(root + "/docs/new.json"), "{}");
}

TEST(UpdateFileInside, RefusesLinksThatLeaveTheTreeBeforeReading) {
  if (!testing::SymlinksWork()) GTEST_SKIP() << testing::kNoSymlinks;
  const std::string outside = TempDir();
  WriteTextFile(outside + "/bashrc", "alias ls=ls\n");
  struct Case {
    const char* name;
    std::string link;    // made in the repository, pointing at target
    std::string target;  // outside
    std::string path;    // what is written, in the repository
    std::string leadsTo;
  };
  // The second target does not exist, so following it would create a file outside. The last one
  // climbs out by a relative path, which works because both temporary directories share a parent.
  const std::vector<Case> cases = {
      {"a file", "CLAUDE.md", outside + "/bashrc", "CLAUDE.md", outside + "/bashrc"},
      {"a missing file", ".mcp.json", outside + "/settings.json", ".mcp.json", outside + "/settings.json"},
      {"a directory", ".vscode", outside, ".vscode/mcp.json", outside + "/mcp.json"},
      {"up and out", "up.md", "../" + BaseName(outside) + "/bashrc", "up.md", outside + "/bashrc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = TempDir();
    ASSERT_TRUE(testing::MakeSymlink(c.target, root + "/" + c.link));
    // Set by the change function, which runs only after the file was read, so it must stay false.
    bool read = false;
    const Error e = UpdateFileInside(root, root + "/" + c.path, 0644,
                                     [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
                                       read = true;
                                       return std::optional<std::string>("planted");
                                     });
    // The message gives path and root as they were passed, but the target as resolved, hence
    // CleanPath on that part alone.
    EXPECT_EQ(e.Message(), "write " + root + "/" + c.path +
                               ": refusing to write through a symbolic link: it leads to " + CleanPath(c.leadsTo) +
                               ", outside " + root);
    EXPECT_FALSE(read);
    // The refusal comes before the lock is taken, so not even a lock file appears outside.
    EXPECT_EQ(DirEntries(outside), std::vector<std::string>{"bashrc"});
    EXPECT_EQ(textOf(outside + "/bashrc"), "alias ls=ls\n");
    EXPECT_EQ(DirEntries(root), std::vector<std::string>{c.link});
  }
}

TEST(UpdateFileInside, ConcurrentChangesAllLand) {
  const std::string root = TempDir();
  const std::string path = root + "/entries";
  constexpr int kThreads = 6, kRounds = 30;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Captures t by value, since the loop moves on while the thread runs; each thread appends its
    // own letter.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        EXPECT_FALSE(UpdateFileInside(root, path, 0644, appending(std::string(1, static_cast<char>('a' + t)))));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const std::string entries = textOf(path);
  // 6 threads times 30 rounds give 180 characters, 30 each of 'a' to 'f'. An update based on stale
  // content would drop another thread's letter.
  EXPECT_EQ(entries.size(), size_t{kThreads * kRounds});
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(std::count(entries.begin(), entries.end(), static_cast<char>('a' + t)), kRounds);
  }
  EXPECT_EQ(DirEntries(root), std::vector<std::string>{"entries"});
}

TEST(UpdateFileInside, WriteFailuresNameTheFile) {
  const std::string root = TempDir();
  MakeDir(root + "/taken/inner");
  // Only the last part of a path may be missing, so resolving fails on the absent directory,
  // before any lock. The write prefix is put in front of the resolve error.
  EXPECT_EQ(UpdateFileInside(root, root + "/absent/file", 0644, appending("x")).Message(),
            "write " + root + "/absent/file: resolve " + root + "/absent/file: no such file or directory");
  // A directory resolves and can be locked, but reading it fails with something other than ENOENT,
  // so the error returns without the write prefix and the change is not called.
  const Error e = UpdateFileInside(root, root + "/taken", 0644,
                                   [](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
                                     return std::optional<std::string>("x");
                                   });
  EXPECT_EQ(e.Message(), "read " + CleanPath(root + "/taken") + ": is a directory");
  EXPECT_EQ(DirEntries(root), std::vector<std::string>{"taken"});
}

}  // namespace
}  // namespace base
