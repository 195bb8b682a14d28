/*
 * Checks the file functions of base/fs.h against a real file system, mostly in a fresh temporary
 * directory for each test. Besides the content, the tests look at what stays behind: DirEntries
 * shows that temporary and lock files are gone, and modeOf shows the permissions, compared only
 * off Windows. Errors are checked by their text, by their code through IsOSError, or both, since
 * callers rely on either. Parts that need symbolic links or root come last in their tests, so that
 * a skip loses only those.
 */
#include "base/fs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/context.h"
#include "base/fs_testing.h"
#include "base/io.h"

namespace base {
namespace {

using testing::DirEntries;
using testing::MakeSymlink;
using testing::OnWindows;
using testing::TempDir;

// The mask can only be read by setting it, so it is cleared and put back at once. It belongs to
// the whole process: a file another thread creates between the two calls would get no mask.
unsigned currentUmask() {
  const auto mask = umask(0);
  umask(mask);
  return static_cast<unsigned>(mask);
}

// The permission bits of what is at path, as stat gives them.
unsigned modeOf(const std::string& path) {
  // Masking with 0777 drops the file type and the set-id and sticky bits that st_mode also
  // carries.
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(FS, WriteFileAtomicReplacesWholeAndLeavesNoTemporary) {
  const std::string dir = TempDir();
  const std::string path = dir + "/out.json";
  ASSERT_FALSE(WriteFileAtomic(path, "one", 0600, ".out-", ".json"));
  // The file exists with 0600 by now; ending at 0644 shows that the mode comes from the new file,
  // not from the one replaced.
  ASSERT_FALSE(WriteFileAtomic(path, "two", 0644, ".out-", ".json"));
  EXPECT_EQ(*ReadFile(path), "two");
  if (!OnWindows()) {
    EXPECT_EQ(modeOf(path), 0644u);
  }
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"out.json"});

  // Renaming over a directory fails: the temporary file goes away.
  ASSERT_FALSE(MkdirAll(dir + "/taken/inner", 0700));
  // The target is a directory that is not empty, so the data is written first and only the rename
  // fails.
  EXPECT_TRUE(WriteFileAtomic(dir + "/taken", "x", 0600, ".t-"));
  // The two entries are out.json and taken.
  EXPECT_EQ(DirEntries(dir).size(), 2u);

  // So it does when the command was cancelled meanwhile, and the old file stays.
  const Context cancelled = Context().WithCancel();
  // Cancelled before the call, yet the context is looked at only after the temporary file is
  // written, so this also covers its removal.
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
  if (!OnWindows()) {
    EXPECT_EQ(modeOf(*temp), 0751u);
  }

  ASSERT_FALSE(Rename(*temp, dir + "/final"));
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"final"});
  // The first rename took the source away, so repeating it fails with ENOENT and leaves "final"
  // alone.
  const Error missing = Rename(*temp, dir + "/final");
  EXPECT_EQ(missing.Message(), "rename " + *temp + " " + dir + "/final: no such file or directory");
  EXPECT_TRUE(IsOSError(missing, ENOENT));

  EXPECT_FALSE(WriteTempFile(dir + "/absent", "x", 0600, ".new-").ok());
}

TEST(FS, ReadFileReportsThePath) {
  const std::string missing = TempDir() + "/nonexistent/file";
  Result<std::string> r = ReadFile(missing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "open " + missing + ": no such file or directory");
  EXPECT_TRUE(IsOSError(r.error(), ENOENT));
}

TEST(FS, WriteFileReplacesContentInPlace) {
  const std::string path = TempDir() + "/file";
  ASSERT_FALSE(WriteFile(path, "a longer first text", 0644));
  ASSERT_FALSE(WriteFile(path, "second", 0600));  // the mode applies on creation only
  EXPECT_EQ(*ReadFile(path), "second");
  if (!OnWindows()) {
    // With a umask of 0027, for example, 0644 becomes 0640. WriteFileAtomic above is held to the
    // exact mode instead.
    EXPECT_EQ(modeOf(path), 0644u & ~currentUmask());
  }
  const std::string missing = DirName(path) + "/nonexistent/file";
  const Error e = WriteFile(missing, "x", 0644);
  EXPECT_EQ(e.Message(), "open " + missing + ": no such file or directory");
}

TEST(FS, ResolvePathFollowsLinksToTheEnd) {
  const std::string dir = TempDir();
  testing::WriteTextFile(dir + "/real/file", "x");
  if (!testing::SymlinksWork()) GTEST_SKIP() << testing::kNoSymlinks;
  ASSERT_TRUE(MakeSymlink("real", dir + "/linked"));
  ASSERT_TRUE(MakeSymlink("file", dir + "/real/sibling"));  // relative to the link's directory
  ASSERT_TRUE(MakeSymlink("linked/sibling", dir + "/chain"));
  ASSERT_TRUE(MakeSymlink("real/missing", dir + "/dangling"));
  // A link to itself: resolving must give up with an error instead of going round forever.
  ASSERT_TRUE(MakeSymlink("loop", dir + "/loop"));
  struct Case {
    std::string path, resolved;
  };
  // The chain case takes three links: chain leads to linked/sibling, linked to real, and sibling
  // to file, giving real/file. The dangling case ends at a name that does not exist, which is
  // allowed for the last part.
  for (const Case& c : std::vector<Case>{{dir + "/real/file", dir + "/real/file"},
                                         {dir + "/absent", dir + "/absent"},
                                         {dir + "/linked/file", dir + "/real/file"},
                                         {dir + "/chain", dir + "/real/file"},
                                         {dir + "/dangling", dir + "/real/missing"},
                                         {dir + "/linked/../real/./file", dir + "/real/file"}}) {
    const Result<std::string> r = ResolvePath(c.path);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().Message();
    EXPECT_EQ(*r, CleanPath(c.resolved)) << c.path;
  }
  EXPECT_EQ(ResolvePath(dir + "/loop").error().Message(),
            "resolve " + dir + "/loop: too many levels of symbolic links");
  // Here a directory on the way is missing, not just the last part, so resolving fails.
  EXPECT_TRUE(IsOSError(ResolvePath(dir + "/absent/file").error(), ENOENT));
}

TEST(FS, ReadFileNoFollowRefusesALinkAndReadsAFile) {
  const std::string dir = TempDir();
  testing::WriteTextFile(dir + "/file", "text");
  EXPECT_EQ(*ReadFileNoFollow(dir + "/file"), "text");
  if (!testing::SymlinksWork()) GTEST_SKIP() << testing::kNoSymlinks;
  ASSERT_TRUE(MakeSymlink("file", dir + "/link"));
  // ELOOP here does not mean a cycle: one plain link to an existing file is enough.
  EXPECT_TRUE(IsOSError(ReadFileNoFollow(dir + "/link").error(), ELOOP));
}

TEST(FS, ReadFileWithOwnerTrustsTheUserAndRootOnly) {
  const std::string path = TempDir() + "/file";
  testing::WriteTextFile(path, "mine");
  Result<OwnedText> r = ReadFileWithOwner(path);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_EQ(r->Text, "mine");
  EXPECT_TRUE(r->OwnedByUserOrAdmin);
  EXPECT_TRUE(IsOSError(ReadFileWithOwner(path + ".absent").error(), ENOENT));
  // The owner can be changed only with root's rights, so an ordinary run ends here.
  if (!testing::GiveToAnotherUser(path)) GTEST_SKIP() << "giving a file to another user needs root";
  r = ReadFileWithOwner(path);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_EQ(r->Text, "mine");
  // Foreign ownership is reported, not refused: the text was still read, and the caller decides.
  EXPECT_FALSE(r->OwnedByUserOrAdmin);
}

TEST(FileLock, HoldersTakeTurnsAndLeaveNoLockFile) {
  // Each thread adds one to a number kept in a file, many times over; a
  // change made without the lock held would lose another's.
  const std::string dir = TempDir();
  const std::string counter = dir + "/counter";
  ASSERT_FALSE(WriteFile(counter, "0", 0600));
  constexpr int kThreads = 6, kRounds = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        // Held to the end of the iteration, so it covers the read, the yield and the write.
        // Released any earlier, two threads could read the same number.
        const Result<FileLock> lock = LockFile(dir + "/.counter.lock");
        ASSERT_TRUE(lock.ok()) << lock.error().Message();
        const int n = std::stoi(*ReadFile(counter));
        // Invites another thread in between the read and the write, where a broken lock would lose
        // a count.
        std::this_thread::yield();
        ASSERT_FALSE(WriteFile(counter, std::to_string(n + 1), 0600));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // 6 threads times 40 rounds make 240.
  EXPECT_EQ(*ReadFile(counter), std::to_string(kThreads * kRounds));
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"counter"});

  // A link where the lock file belongs is not followed.
  if (!testing::SymlinksWork()) GTEST_SKIP() << testing::kNoSymlinks;
  // The planted link points at the counter, so the last check shows that the refused lock left its
  // content alone.
  ASSERT_TRUE(MakeSymlink("counter", dir + "/.planted.lock"));
  const Result<FileLock> planted = LockFile(dir + "/.planted.lock");
  ASSERT_FALSE(planted.ok());
  EXPECT_EQ(planted.error().Message(), "lock " + dir + "/.planted.lock: too many levels of symbolic links");
  EXPECT_EQ(*ReadFile(counter), std::to_string(kThreads * kRounds));
}

TEST(FS, LockPathIsAHiddenNameBesideTheFile) {
  // CLAUDE.md gains a leading dot, while .mcp.json already has one and gets no second.
  EXPECT_EQ(LockPathFor(JoinPath("repo", "CLAUDE.md")), JoinPath("repo", ".CLAUDE.md.lock"));
  EXPECT_EQ(LockPathFor(JoinPath("repo", ".mcp.json")), JoinPath("repo", ".mcp.json.lock"));
}

}  // namespace
}  // namespace base
