#include "cli/config/repo.h"

#include <gtest/gtest.h>

#include "cli/config/testing.h"

namespace config {
namespace {

using testing::tempDir;
using testing::writeFile;

TEST(FindRepo, FindsTheNearestFileUpward) {
  const std::string root = tempDir();
  writeFile(root + "/.ruvelo.json", R"({"server":"https://outer.example.com","product":"outer"})");
  writeFile(root + "/repo/.ruvelo.json", R"({"product":"p1","extra":true})");
  testing::makeDir(root + "/repo/a/b");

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
  const std::string dir = tempDir();
  base::Result<FoundRepo> found = FindRepo(dir);
  ASSERT_TRUE(found.ok()) << found.error().Message();
  EXPECT_FALSE(found->Path.starts_with(dir));
}

TEST(FindRepo, NamesAMalformedFile) {
  const std::string root = tempDir();
  writeFile(root + "/.ruvelo.json", "{\"server\": ");
  base::Result<FoundRepo> found = FindRepo(root);
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(found.error().Message().starts_with(root + "/.ruvelo.json: invalid JSON: ")) << found.error().Message();

  writeFile(root + "/.ruvelo.json", R"({"server": 5})");
  found = FindRepo(root);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().Message(),
            root + "/.ruvelo.json: cannot decode number into field \"server\" of type string");
}

TEST(FindRepo, AnUnreadableFileEndsTheSearch) {
  const std::string root = tempDir();
  writeFile(root + "/.ruvelo.json", R"({"product":"outer"})");
  testing::makeDir(root + "/inner/.ruvelo.json");  // not a file: reading it fails
  base::Result<FoundRepo> found = FindRepo(root + "/inner");
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().Message(), "read " + root + "/inner/.ruvelo.json: is a directory");
}

TEST(FindRepoRoot, StopsAtTheNearestGitEntry) {
  const std::string root = tempDir();
  testing::makeDir(root + "/project/.git");
  testing::makeDir(root + "/project/src/deep");
  writeFile(root + "/project/worktree/.git", "gitdir: elsewhere\n");  // a linked worktree has a file
  testing::makeDir(root + "/project/worktree/x");
  testing::makeDir(root + "/loose/dir");

  EXPECT_EQ(FindRepoRoot(root + "/project/src/deep"), root + "/project");
  EXPECT_EQ(FindRepoRoot(root + "/project/worktree/x"), root + "/project/worktree");
  EXPECT_EQ(FindRepoRoot(root + "/loose/dir/"), root + "/loose/dir");
}

TEST(WriteRepo, WritesIndentedJSONWithoutEmptyMembers) {
  const std::string path = tempDir() + "/.ruvelo.json";
  writeFile(path, std::string(200, 'x'));
  ASSERT_FALSE(WriteRepo(path, Repo{.Server = "https://ruvelo.example.com", .Product = "p1"}));
  EXPECT_EQ(*base::ReadFile(path), "{\n  \"server\": \"https://ruvelo.example.com\",\n  \"product\": \"p1\"\n}\n");
  ASSERT_FALSE(WriteRepo(path, Repo{.Product = "p2"}));
  EXPECT_EQ(*base::ReadFile(path), "{\n  \"product\": \"p2\"\n}\n");
  EXPECT_EQ(WriteRepo("/nonexistent/.ruvelo.json", Repo{}).Message(),
            "open /nonexistent/.ruvelo.json: no such file or directory");
}

}  // namespace
}  // namespace config
