/*
 * Checks the repository file search, the choice of repository root and the writing of the file
 * against real directories in temporary folders. The ownership test gives files to another user
 * and is skipped where that is not permitted.
 */
#include "cli/config/repo.h"

#include <gtest/gtest.h>

#include "base/fs_testing.h"

namespace config {
namespace {

using base::testing::MakeDir;
using base::testing::TempDir;
using base::testing::WriteTextFile;

// root + rel as the search gives paths: in the system's own form.
std::string under(const std::string& root, const std::string& rel) { return base::CleanPath(root + rel); }

TEST(FindRepo, FindsTheNearestFileUpward) {
  const std::string root = TempDir();
  WriteTextFile(root + "/.ruvelo.json", R"({"server":"https://outer.example.com","product":"outer"})");
  // The additional member, extra, must not make decoding fail.
  WriteTextFile(root + "/repo/.ruvelo.json", R"({"product":"p1","extra":true})");
  MakeDir(root + "/repo/a/b");

  base::Result<FoundRepo> found = FindRepo(root + "/repo/a/b");
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found->Path, under(root, "/repo/.ruvelo.json"));
  ASSERT_TRUE(found->Repo);
  // Empty, not the outer server: the nearest file is used alone and nothing is merged from those
  // above.
  EXPECT_EQ(found->Repo->Server, "");
  EXPECT_EQ(found->Repo->Product, "p1");

  // The elsewhere directory is never created; the path works because .. is resolved on the text,
  // before the file system is asked.
  found = FindRepo(root + "/repo/a/../../elsewhere/..");  // lexically the root
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found->Path, under(root, "/.ruvelo.json"));
  EXPECT_EQ(found->Repo->Server, "https://outer.example.com");
}

TEST(FindRepo, NoFileIsNoError) {
  // /tmp itself may hold a stray .ruvelo.json on a developer's machine;
  // only an answer outside the fresh directory is acceptable then.
  const std::string dir = TempDir();
  base::Result<FoundRepo> found = FindRepo(dir);
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_FALSE(found->Path.starts_with(dir));
}

TEST(FindRepo, NamesAMalformedFile) {
  const std::string root = TempDir();
  // Cut off in the middle, so parsing itself fails; the second case below parses but has a number
  // where text belongs.
  WriteTextFile(root + "/.ruvelo.json", "{\"server\": ");
  base::Result<FoundRepo> found = FindRepo(root);
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(found.error().Message().starts_with(under(root, "/.ruvelo.json") + ": invalid JSON: ")) << found.error().Message();

  WriteTextFile(root + "/.ruvelo.json", R"({"server": 5})");
  found = FindRepo(root);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().Message(),
            under(root, "/.ruvelo.json") + ": cannot decode number into field \"server\" of type string");
}

TEST(FindRepo, AnUnreadableFileEndsTheSearch) {
  const std::string root = TempDir();
  WriteTextFile(root + "/.ruvelo.json", R"({"product":"outer"})");
  MakeDir(root + "/inner/.ruvelo.json");  // not a file: reading it fails
  base::Result<FoundRepo> found = FindRepo(root + "/inner");
  // The outer file is readable but must not be used: an error other than a missing file is no
  // reason to look higher.
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().Message(), "read " + under(root, "/inner/.ruvelo.json") + ": is a directory");
}

TEST(FindRepo, TakesAnotherUsersFileOnlyInsideTheWorkTree) {
  const std::string root = TempDir();
  // A probe finds out whether ownership can be changed here, and is removed again before the real
  // files are laid out.
  WriteTextFile(root + "/probe", "");
  if (!base::testing::GiveToAnotherUser(root + "/probe")) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_FALSE(base::RemoveFile(root + "/probe"));
  // A failed ASSERT_TRUE in this lambda leaves only the lambda; the failure is recorded but the
  // test body runs on.
  const auto plant = [](const std::string& path, const std::string& product) {
    WriteTextFile(path, R"({"product":")" + product + R"("})");
    ASSERT_TRUE(base::testing::GiveToAnotherUser(path));
  };
  WriteTextFile(root + "/.ruvelo.json", R"({"product":"mine"})");
  plant(root + "/shared/.ruvelo.json", "planted");
  // The .git directory makes shared/repo the work tree, so shared lies just above its boundary.
  MakeDir(root + "/shared/repo/.git");
  MakeDir(root + "/shared/repo/src");

  // Above the work tree the planted file is passed over, and the search
  // goes on to the user's own.
  base::Result<FoundRepo> found = FindRepo(root + "/shared/repo/src");
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found->Path, under(root, "/.ruvelo.json"));
  EXPECT_EQ(found->Repo->Product, "mine");
  EXPECT_EQ(found->Ignored, std::vector<std::string>{under(root, "/shared/.ruvelo.json")});
  // Without a work tree, the working directory's own file is no exception.
  found = FindRepo(root + "/shared");
  EXPECT_EQ(found->Path, under(root, "/.ruvelo.json"));
  EXPECT_EQ(found->Ignored, std::vector<std::string>{under(root, "/shared/.ruvelo.json")});

  // Inside it, whoever owns the file: at its root and below.
  plant(root + "/shared/repo/.ruvelo.json", "checkout");
  found = FindRepo(root + "/shared/repo/src");
  // The same start directory now stops at the checkout, and Ignored is empty as the walk never
  // reaches shared.
  EXPECT_EQ(found->Path, under(root, "/shared/repo/.ruvelo.json"));
  EXPECT_EQ(found->Repo->Product, "checkout");
  EXPECT_TRUE(found->Ignored.empty());
  plant(root + "/shared/repo/src/.ruvelo.json", "deeper");
  EXPECT_EQ(FindRepo(root + "/shared/repo/src")->Repo->Product, "deeper");
}

TEST(FindRepoRoot, StopsAtTheNearestGitEntry) {
  const std::string root = TempDir();
  MakeDir(root + "/project/.git");
  MakeDir(root + "/project/src/deep");
  WriteTextFile(root + "/project/worktree/.git", "gitdir: elsewhere\n");  // a linked worktree has a file
  MakeDir(root + "/project/worktree/x");
  MakeDir(root + "/loose/dir");

  EXPECT_EQ(FindRepoRoot(root + "/project/src/deep"), under(root, "/project"));
  // The nearer entry is a plain file, yet it stops the walk before project's own .git directory.
  EXPECT_EQ(FindRepoRoot(root + "/project/worktree/x"), under(root, "/project/worktree"));
  // The trailing slash is cleaned away. This case needs the temporary folder to lie outside any
  // work tree, or the root found would be higher up.
  EXPECT_EQ(FindRepoRoot(root + "/loose/dir/"), under(root, "/loose/dir"));
}

TEST(WriteRepo, WritesIndentedJSONWithoutEmptyMembers) {
  const std::string path = TempDir() + "/.ruvelo.json";
  // Longer than the new text, so leftovers would show if the file were overwritten in place
  // without being cut.
  WriteTextFile(path, std::string(200, 'x'));
  ASSERT_FALSE(WriteRepo(path, Repo{.Server = "https://ruvelo.example.com", .Product = "p1"}));
  EXPECT_EQ(*base::ReadFile(path), "{\n  \"server\": \"https://ruvelo.example.com\",\n  \"product\": \"p1\"\n}\n");
  ASSERT_FALSE(WriteRepo(path, Repo{.Product = "p2"}));
  EXPECT_EQ(*base::ReadFile(path), "{\n  \"product\": \"p2\"\n}\n");
  const std::string absent = TempDir() + "/absent/.ruvelo.json";
  // The missing directory is not created; the write reports it.
  EXPECT_EQ(WriteRepo(absent, Repo{}).Message(),
            "write " + absent + ": resolve " + absent + ": no such file or directory");
}

}  // namespace
}  // namespace config
