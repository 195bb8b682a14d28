#include "base/fs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

#include "base/context.h"
#include "base/fs_testing.h"
#include "base/io.h"

namespace base {
namespace {

using testing::DirEntries;
using testing::TempDir;

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

TEST(FS, WriteFileAtomicReplacesWholeAndLeavesNoTemporary) {
  const std::string dir = TempDir();
  const std::string path = dir + "/out.json";
  ASSERT_FALSE(WriteFileAtomic(path, "one", 0600, ".out-", ".json"));
  ASSERT_FALSE(WriteFileAtomic(path, "two", 0644, ".out-", ".json"));
  EXPECT_EQ(*ReadFile(path), "two");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"out.json"});

  // Renaming over a directory fails: the temporary file goes away.
  ASSERT_FALSE(MkdirAll(dir + "/taken/inner", 0700));
  EXPECT_TRUE(WriteFileAtomic(dir + "/taken", "x", 0600, ".t-"));
  EXPECT_EQ(DirEntries(dir).size(), 2u);

  // So it does when the command was cancelled meanwhile, and the old file stays.
  const Context cancelled = Context().WithCancel();
  cancelled.Cancel();
  EXPECT_TRUE(WriteFileAtomic(cancelled, path, "three", 0644, ".out-", ".json").Is(ErrCanceled()));
  EXPECT_EQ(*ReadFile(path), "two");
  EXPECT_EQ(DirEntries(dir).size(), 2u);
}

TEST(FS, WriteTempFileAndRename) {
  const std::string dir = TempDir();
  const Result<std::string> temp = WriteTempFile(dir, "bytes", 0751, ".new-");
  ASSERT_TRUE(temp.ok()) << temp.error().Message();
  EXPECT_EQ(DirName(*temp), dir);
  EXPECT_TRUE(BaseName(*temp).starts_with(".new-"));
  EXPECT_EQ(*ReadFile(*temp), "bytes");
  struct stat st {};
  ASSERT_EQ(stat(temp->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0751u);

  ASSERT_FALSE(Rename(*temp, dir + "/final"));
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"final"});
  const Error missing = Rename(*temp, dir + "/final");
  EXPECT_EQ(missing.Message(), "rename " + *temp + " " + dir + "/final: no such file or directory");
  EXPECT_TRUE(IsOSError(missing, ENOENT));

  EXPECT_FALSE(WriteTempFile(dir + "/absent", "x", 0600, ".new-").ok());
}

TEST(FS, ReadFileReportsThePath) {
  Result<std::string> r = ReadFile("/nonexistent/file");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "open /nonexistent/file: no such file or directory");
  EXPECT_TRUE(IsOSError(r.error(), ENOENT));
}

TEST(FS, WriteFileReplacesContentInPlace) {
  const std::string path = TempDir() + "/file";
  ASSERT_FALSE(WriteFile(path, "a longer first text", 0644));
  ASSERT_FALSE(WriteFile(path, "second", 0600));  // the mode applies on creation only
  EXPECT_EQ(*ReadFile(path), "second");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~currentUmask());
  const Error e = WriteFile("/nonexistent/file", "x", 0644);
  EXPECT_EQ(e.Message(), "open /nonexistent/file: no such file or directory");
}

TEST(FS, Paths) {
  EXPECT_EQ(AbsPath("/work/repo", "sub/../x.md"), "/work/repo/x.md");
  EXPECT_EQ(AbsPath("/work", "/etc//passwd"), "/etc/passwd");
  EXPECT_EQ(DirName("/a/b/c"), "/a/b");
  EXPECT_EQ(DirName("c"), ".");
  EXPECT_EQ(DirName("/c"), "/");
  EXPECT_EQ(BaseName("/a/b/"), "b");
  EXPECT_EQ(CleanPath("../a/./b/.."), "../a");
}

}  // namespace
}  // namespace base
