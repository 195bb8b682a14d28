#include "cli/config/repo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/fs_testing.h"

namespace config {
namespace {

using base::testing::MakeDir;
using base::testing::TempDir;
using base::testing::WriteTextFile;


TEST(FindRepo, FindsTheNearestFileUpward) {
  const std::string root = TempDir();
  WriteTextFile(root + "/.ruvelo.json", R"({"server":"https://outer.example.com","product":"outer"})");
  WriteTextFile(root + "/repo/.ruvelo.json", R"({"product":"p1","extra":true})");
  MakeDir(root + "/repo/a/b");

  base::Result<FoundRepo> found = FindRepo(root + "/repo/a/b");
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found->Path, root + "/repo/.ruvelo.json");
  ASSERT_TRUE(found->Repo);
  EXPECT_EQ(found->Repo->Server, "");
  EXPECT_EQ(found->Repo->Product, "p1");

  found = FindRepo(root + "/repo/a/../../elsewhere/..");  // lexically the root
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found->Path, root + "/.ruvelo.json");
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
  WriteTextFile(root + "/.ruvelo.json", "{\"server\": ");
  base::Result<FoundRepo> found = FindRepo(root);
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(found.error().Message().starts_with(root + "/.ruvelo.json: invalid JSON: ")) << found.error().Message();

  WriteTextFile(root + "/.ruvelo.json", R"({"server": 5})");
  found = FindRepo(root);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().Message(),
            root + "/.ruvelo.json: cannot decode number into field \"server\" of type string");
}

TEST(FindRepo, AnUnreadableFileEndsTheSearch) {
  const std::string root = TempDir();
  WriteTextFile(root + "/.ruvelo.json", R"({"product":"outer"})");
  MakeDir(root + "/inner/.ruvelo.json");  // not a file: reading it fails
  base::Result<FoundRepo> found = FindRepo(root + "/inner");
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().Message(), "read " + root + "/inner/.ruvelo.json: is a directory");
}

TEST(FindRepo, TakesAnotherUsersFileOnlyInsideTheWorkTree) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string root = TempDir();
  const auto plant = [](const std::string& path, const std::string& product) {
    WriteTextFile(path, R"({"product":")" + product + R"("})");
    ASSERT_EQ(chown(path.c_str(), 4242, 4242), 0);
  };
  WriteTextFile(root + "/.ruvelo.json", R"({"product":"mine"})");
  plant(root + "/shared/.ruvelo.json", "planted");
  MakeDir(root + "/shared/repo/.git");
  MakeDir(root + "/shared/repo/src");

  // Above the work tree the planted file is passed over, and the search
  // goes on to the user's own.
  base::Result<FoundRepo> found = FindRepo(root + "/shared/repo/src");
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_EQ(found->Path, root + "/.ruvelo.json");
  EXPECT_EQ(found->Repo->Product, "mine");
  EXPECT_EQ(found->Ignored, std::vector<std::string>{root + "/shared/.ruvelo.json"});
  // Without a work tree, the working directory's own file is no exception.
  found = FindRepo(root + "/shared");
  EXPECT_EQ(found->Path, root + "/.ruvelo.json");
  EXPECT_EQ(found->Ignored, std::vector<std::string>{root + "/shared/.ruvelo.json"});

  // Inside it, whoever owns the file: at its root and below.
  plant(root + "/shared/repo/.ruvelo.json", "checkout");
  found = FindRepo(root + "/shared/repo/src");
  EXPECT_EQ(found->Path, root + "/shared/repo/.ruvelo.json");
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

  EXPECT_EQ(FindRepoRoot(root + "/project/src/deep"), root + "/project");
  EXPECT_EQ(FindRepoRoot(root + "/project/worktree/x"), root + "/project/worktree");
  EXPECT_EQ(FindRepoRoot(root + "/loose/dir/"), root + "/loose/dir");
}

TEST(WriteRepo, WritesIndentedJSONWithoutEmptyMembers) {
  const std::string path = TempDir() + "/.ruvelo.json";
  WriteTextFile(path, std::string(200, 'x'));
  ASSERT_FALSE(WriteRepo(path, Repo{.Server = "https://ruvelo.example.com", .Product = "p1"}));
  EXPECT_EQ(*base::ReadFile(path), "{\n  \"server\": \"https://ruvelo.example.com\",\n  \"product\": \"p1\"\n}\n");
  ASSERT_FALSE(WriteRepo(path, Repo{.Product = "p2"}));
  EXPECT_EQ(*base::ReadFile(path), "{\n  \"product\": \"p2\"\n}\n");
  EXPECT_EQ(WriteRepo("/nonexistent/.ruvelo.json", Repo{}).Message(),
            "write /nonexistent/.ruvelo.json: resolve /nonexistent/.ruvelo.json: no such file or directory");
}

}  // namespace
}  // namespace config
