/*
 * Checks where the user file is looked for, how tokens are keyed, and what saving and loading do
 * on a real file system. Directory lookup runs on an invented environment, so the machine's own
 * variables play no part. The file tests each work in their own temporary directory and look at
 * permissions, exact bytes and leftover entries as well as at the returned errors.
 */
#include "cli/config/user.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

#include "base/fs_testing.h"

namespace config {
namespace {

using base::testing::DirEntries;
using base::testing::MakeDir;
using base::testing::TempDir;
using base::testing::WriteTextFile;


// The map is moved into the returned function, which owns it and so may outlive the caller's
// variables.
Getenv envOf(std::map<std::string, std::string, std::less<>> vars) {
  return [vars = std::move(vars)](std::string_view name) {
    const auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

// The mask drops the file type bits and keeps the permissions. st starts zeroed, so if stat fails
// the result is 0, which matches none of the expected modes.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(UserDir, FollowsTheOverrideThenTheSystemDirectory) {
  using Vars = std::map<std::string, std::string, std::less<>>;
  std::vector<std::pair<Vars, std::string>> cases = {
      {{{"RUVELO_CONFIG_DIR", "/etc/ruvelo-test"}, {"HOME", "/home/ann"}}, "/etc/ruvelo-test"},
  };
  // The part of the final error message that differs by platform; it is set along with that
  // platform's cases.
  std::string unset;
  if (base::testing::OnWindows()) {
    const std::string roaming = "C:\\Users\\ann\\AppData\\Roaming";
    cases.push_back({{{"APPDATA", roaming}, {"HOME", "/home/ann"}}, roaming + "\\ruvelo"});
    cases.push_back({{{"RUVELO_CONFIG_DIR", ""}, {"APPDATA", roaming}}, roaming + "\\ruvelo"});
    unset = "%APPDATA% is not defined";
  } else {
    cases.push_back({{{"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/ann"}}, "/xdg/ruvelo"});
    // A relative XDG_CONFIG_HOME is passed over, and the directory under HOME is used instead.
    cases.push_back({{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/ann"}}, "/home/ann/.config/ruvelo"});
    cases.push_back({{{"RUVELO_CONFIG_DIR", ""}, {"HOME", "/home/ann"}}, "/home/ann/.config/ruvelo"});
    unset = "$HOME is not defined";
  }
  for (const auto& [vars, want] : cases) {
    base::Result<std::string> dir = UserDir(envOf(vars));
    ASSERT_TRUE(dir.ok()) << want << ": " << dir.error().Message();
    EXPECT_EQ(*dir, want);
    EXPECT_EQ(*UserFile(envOf(vars)), base::JoinPath(want, "config.json"));
  }
  // With no variable set there is nothing to derive a directory from; the error must then name the
  // variable that gets the user out of it.
  base::Result<std::string> none = UserDir(envOf({}));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().Message(), "locate user config directory: " + unset + " (set RUVELO_CONFIG_DIR)");
}

TEST(User, TokensAreKeptUnderTheNormalizedServer) {
  User u;
  ASSERT_FALSE(u.SetToken("  HTTPS://Ruvelo.Example.com/api/v1/ ", "t1", "ann"));
  ASSERT_FALSE(u.SetToken("https://other.example.com", "t2", ""));
  ASSERT_EQ(u.Servers.size(), 2u);
  EXPECT_EQ(u.Servers.at("https://ruvelo.example.com").Token, "t1");
  EXPECT_EQ(u.Token("https://ruvelo.example.com"), "t1");
  EXPECT_EQ(u.Token("https://RUVELO.example.com/"), "t1");
  EXPECT_EQ(u.Token("https://unknown.example.com"), "");
  // Looking up an invalid server gives no error, just no token.
  EXPECT_EQ(u.Token("not a url"), "");

  ASSERT_FALSE(u.SetToken("https://ruvelo.example.com/", "t3", "bob"));  // replaces
  EXPECT_EQ(u.Servers.size(), 2u);
  EXPECT_EQ(u.Servers.at("https://ruvelo.example.com").Username, "bob");

  EXPECT_EQ(u.SetToken("ruvelo.example.com", "t", "").Message(),
            "server \"ruvelo.example.com\" must start with https:// or http://");
  EXPECT_TRUE(*u.RemoveToken("https://Ruvelo.Example.com/api/v1"));
  // The call before it removed the entry under another spelling, so nothing is left and the answer
  // is false. The empty server below is an error instead, as it has no normalized form.
  EXPECT_FALSE(*u.RemoveToken("https://ruvelo.example.com"));
  EXPECT_FALSE(u.RemoveToken("").ok());
}

TEST(User, SavedFileIsPrivateAndLoadsBack) {
  // Neither nested nor ruvelo exists yet, so SaveUser has to create both.
  const std::string dir = TempDir() + "/nested/ruvelo";
  const std::string path = dir + "/config.json";
  User u;
  ASSERT_FALSE(u.SetToken("https://b.example.com", "tb", ""));
  ASSERT_FALSE(u.SetToken("https://a.example.com", "ta", "ann"));
  ASSERT_FALSE(SaveUser(path, u));

  EXPECT_EQ(modeOf(dir), 0700u);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"config.json"});
  // The servers come out in the map's key order, a before b, although b was stored first. The
  // empty username of b and the empty output are omitted, and the text ends in a line feed.
  EXPECT_EQ(*base::ReadFile(path),
            "{\n  \"servers\": {\n    \"https://a.example.com\": {\n      \"token\": \"ta\",\n      \"username\": "
            "\"ann\"\n    },\n    \"https://b.example.com\": {\n      \"token\": \"tb\"\n    }\n  }\n}\n");
  base::Result<User> loaded = LoadUser(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().Message();
  EXPECT_EQ(loaded->Token("https://a.example.com"), "ta");
  EXPECT_EQ(loaded->Token("https://b.example.com"), "tb");
}

TEST(User, FailedSaveLeavesNoTemporaryFile) {
  const std::string dir = TempDir();
  const std::string path = dir + "/config.json";
  // The directory has content, so renaming a file over it fails after the temporary file was
  // written. The single entry expected below is this obstacle; a leftover .config-*.json would be
  // a second one.
  MakeDir(path + "/in-the-way");  // a directory where the file belongs
  base::Error e = SaveUser(path, User{.Output = "md"});
  ASSERT_TRUE(e);
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"config.json"});
}

TEST(User, LoadingReportsWhatIsWrong) {
  const std::string dir = TempDir();
  base::Result<User> missing = LoadUser(dir + "/absent.json");
  ASSERT_TRUE(missing.ok()) << missing.error().Message();
  EXPECT_TRUE(missing->Servers.empty());

  // Valid JSON with a number where the token string belongs: the message must give both the file
  // and the full path of the field.
  WriteTextFile(dir + "/config.json", R"({"servers": {"https://a.example.com": {"token": 7}}})");
  base::Result<User> malformed = LoadUser(dir + "/config.json");
  ASSERT_FALSE(malformed.ok());
  EXPECT_EQ(malformed.error().Message(), dir + "/config.json: cannot decode number into field "
                                               "\"servers.https://a.example.com.token\" of type string");

  // Reading a directory fails with something other than ENOENT, so it must not pass for a missing
  // file.
  base::Result<User> directory = LoadUser(dir);
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().Message(), "read " + dir + ": is a directory");
}

}  // namespace
}  // namespace config
