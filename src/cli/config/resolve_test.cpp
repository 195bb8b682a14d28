/*
 * Runs Resolve on real files in a temporary directory with an invented environment, so that no
 * setting of the machine's own user leaks in. The main test flattens each result to one line,
 * which pins every value together with the source reported for it. The other tests build smaller
 * trees for what is absent, incomplete or malformed. Each Getenv passed in sets RUVELO_CONFIG_DIR,
 * which is what keeps the lookup of the user file inside the temporary tree. Truthy is checked on
 * its own at the end.
 */
#include "cli/config/resolve.h"

#include <gtest/gtest.h>

#include <map>

#include "base/fs_testing.h"

namespace config {
namespace {

using base::testing::MakeDir;
using base::testing::TempDir;
using base::testing::WriteTextFile;


// A repository with .ruvelo.json two levels above the working directory,
// and a user file with a token for the repository's server.
struct World {
  World() {
    WriteTextFile(root + "/repo/.ruvelo.json", R"({"server":"https://ruvelo.example.com","product":"p-repo"})");
    MakeDir(cwd);
    WriteTextFile(configDir + "/config.json",
              R"({"servers":{"https://ruvelo.example.com":{"token":"t-stored"},)"
              R"("https://flag.example.com":{"token":"t-flag"}},"output":"md"})");
  }
  // Declaration order matters: cwd, repoFile and configDir are built from root, and userFile from
  // configDir, so root has to stay first.
  std::string root = TempDir();
  std::string cwd = root + "/repo/src/pkg";
  // Compared character by character with the source that Resolve reports, hence built with the
  // path helpers and not by plain concatenation.
  std::string repoFile = base::CleanPath(root + "/repo/.ruvelo.json");
  std::string configDir = root + "/config";
  std::string userFile = base::JoinPath(configDir, "config.json");
};

// The resolved settings in one line, sources in brackets.
std::string summary(const Settings& s) {
  // An unset value prints as nothing followed by [], so a source left behind without a value would
  // show up too. Output has no bracket because Settings records no source for it.
  return "server=" + s.Server + " [" + s.ServerSource + "] product=" + s.Product + " [" + s.ProductSource +
         "] token=" + s.Token + " [" + s.TokenSource + "] output=" + s.Output +
         " allow=" + (s.AllowHTTP ? "yes" : "no");
}

// One World serves all cases, since Resolve only reads; what differs from case to case is the
// environment and the flags.
TEST(Resolve, PrecedenceAndSources) {
  World w;
  const std::string repo = w.repoFile;
  const std::string user = w.userFile;
  struct Case {
    std::string name;
    // std::less<> lets find take the string_view that Getenv receives without first building a
    // std::string.
    std::map<std::string, std::string, std::less<>> env;
    FlagValues flags;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"files only", {}, {},
       "server=https://ruvelo.example.com [" + repo + "] product=p-repo [" + repo + "] token=t-stored [" + user +
           "] output=md allow=no"},
      {"empty variables count as absent", {{"RUVELO_SERVER", ""}, {"RUVELO_PRODUCT", ""}, {"RUVELO_OUTPUT", ""}},
       {},
       "server=https://ruvelo.example.com [" + repo + "] product=p-repo [" + repo + "] token=t-stored [" + user +
           "] output=md allow=no"},
      {"environment over the files",
       {{"RUVELO_SERVER", "https://env.example.com"}, {"RUVELO_PRODUCT", "p-env"}, {"RUVELO_OUTPUT", "json"}}, {},
       "server=https://env.example.com [RUVELO_SERVER] product=p-env [RUVELO_PRODUCT] token= [] output=json "
       "allow=no"},
      {"flags over the environment",
       {{"RUVELO_SERVER", "https://env.example.com"}, {"RUVELO_PRODUCT", "p-env"}, {"RUVELO_OUTPUT", "json"}},
       {.server = "https://flag.example.com", .product = "p-flag", .output = "table"},
       "server=https://flag.example.com [--server] product=p-flag [--product] token=t-flag [" + user +
           "] output=table allow=no"},
      {"stored token found for another spelling of the server", {},
       {.server = "HTTPS://RUVELO.Example.com/api/v1/"},
       "server=HTTPS://RUVELO.Example.com/api/v1/ [--server] product=p-repo [" + repo + "] token=t-stored [" + user +
           "] output=md allow=no"},
      {"RUVELO_TOKEN wins over the stored token", {{"RUVELO_TOKEN", "t-env"}}, {},
       "server=https://ruvelo.example.com [" + repo + "] product=p-repo [" + repo +
           "] token=t-env [RUVELO_TOKEN] output=md allow=no"},
      {"a server that does not normalize has no stored token", {}, {.server = "ruvelo.example.com"},
       "server=ruvelo.example.com [--server] product=p-repo [" + repo + "] token= [] output=md allow=no"},
      {"RUVELO_ALLOW_HTTP read as a switch", {{"RUVELO_ALLOW_HTTP", " Yes "}}, {},
       "server=https://ruvelo.example.com [" + repo + "] product=p-repo [" + repo + "] token=t-stored [" + user +
           "] output=md allow=yes"},
      {"RUVELO_ALLOW_HTTP=2 is not true", {{"RUVELO_ALLOW_HTTP", "2"}}, {},
       "server=https://ruvelo.example.com [" + repo + "] product=p-repo [" + repo + "] token=t-stored [" + user +
           "] output=md allow=no"},
      {"--allow-http regardless of the variable", {{"RUVELO_ALLOW_HTTP", "0"}}, {.allowHTTP = true},
       "server=https://ruvelo.example.com [" + repo + "] product=p-repo [" + repo + "] token=t-stored [" + user +
           "] output=md allow=yes"},
  };
  for (const Case& c : cases) {
    // A copy, because the cases are const and the configuration directory has to be added to each
    // of them.
    std::map<std::string, std::string, std::less<>> env = c.env;
    env["RUVELO_CONFIG_DIR"] = w.configDir;
    base::Result<Settings> s = Resolve(w.cwd, [&](std::string_view name) {
      const auto it = env.find(name);
      // An absent variable reads as "", exactly like one set to nothing, so Resolve cannot tell
      // the two apart.
      return it == env.end() ? std::string() : it->second;
    }, c.flags);
    // ASSERT and not EXPECT: the lines after it dereference s, which holds settings only on
    // success.
    ASSERT_TRUE(s.ok()) << c.name << ": " << s.error().Message();
    EXPECT_EQ(summary(*s), c.want) << c.name;
    EXPECT_EQ(s->RepoFile, repo) << c.name;
    EXPECT_EQ(s->UserFile, user) << c.name;
  }
}

// An environment of at most two variables. The strings are captured by value because callers pass
// temporaries such as root + "/config", which are gone before the returned function is called.
Getenv configDirOnly(const std::string& dir, std::string token = "") {
  return [dir, token](std::string_view name) {
    if (name == "RUVELO_CONFIG_DIR") return dir;
    if (name == "RUVELO_TOKEN") return token;
    return std::string();
  };
}

TEST(Resolve, NothingConfigured) {
  const std::string root = TempDir();
  base::Result<Settings> s = Resolve(root, configDirOnly(root + "/config"), {});
  ASSERT_TRUE(s.ok()) << s.error().Message();
  EXPECT_EQ(summary(*s), "server= [] product= [] token= [] output= allow=no");
  // Only files below root are ruled out, as the search also climbs through the directories above
  // it. UserFile is reported although no such file was written: it is the place where one would
  // be.
  EXPECT_FALSE(s->RepoFile.starts_with(root));
  EXPECT_EQ(s->UserFile, base::JoinPath(root + "/config", "config.json"));
  EXPECT_TRUE(s->User.Servers.empty());

  s = Resolve(root, configDirOnly(root + "/config", "t-env"), {});
  ASSERT_TRUE(s.ok()) << s.error().Message();
  EXPECT_EQ(s->Token, "t-env");  // even without a server
  EXPECT_EQ(s->TokenSource, "RUVELO_TOKEN");
}

// The file lies in the working directory itself, so the upward search has to begin there and not
// at the parent. A product without a server is accepted and leaves the token empty.
TEST(Resolve, RepositoryFileWithoutServer) {
  const std::string root = TempDir();
  WriteTextFile(root + "/.ruvelo.json", R"({"product":"p1"})");
  base::Result<Settings> s = Resolve(root, configDirOnly(root + "/config"), {});
  ASSERT_TRUE(s.ok()) << s.error().Message();
  const std::string repo = base::JoinPath(root, ".ruvelo.json");
  EXPECT_EQ(summary(*s), "server= [] product=p1 [" + repo + "] token= [] output= allow=no");
  EXPECT_EQ(s->RepoFile, repo);
}

TEST(Resolve, MalformedFilesAreNamed) {
  const std::string root = TempDir();
  WriteTextFile(root + "/config/config.json", "{not json");
  base::Result<Settings> s = Resolve(root, configDirOnly(root + "/config"), {});
  ASSERT_FALSE(s.ok());
  // Only the start is compared, which leaves the parser free in how it details the position or
  // cause.
  EXPECT_TRUE(s.error().Message().starts_with(base::JoinPath(root + "/config", "config.json") + ": invalid JSON"))
      << s.error().Message();

  // The user file is made valid first, so that the second failure can only come from the
  // repository file. "[]" is well-formed JSON of the wrong type and therefore gets a decoding
  // message, not "invalid JSON".
  WriteTextFile(root + "/config/config.json", "{}");
  WriteTextFile(root + "/.ruvelo.json", "[]");
  s = Resolve(root, configDirOnly(root + "/config"), {});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), base::JoinPath(root, ".ruvelo.json") + ": cannot decode array into value of type object");
}

TEST(Truthy, AcceptsTheUsualSpellingsOfYes) {
  for (const char* yes : {"1", "true", "TRUE", "yes", " Yes ", "on", "On\n"}) EXPECT_TRUE(Truthy(yes)) << yes;
  // The whole text must match once blanks are trimmed: "On\n" passes above, while "yes please" and
  // the abbreviation "y" do not.
  for (const char* no : {"", "0", "no", "y", "false", "off", "2", "enable", "yes please"}) {
    EXPECT_FALSE(Truthy(no)) << no;
  }
}

}  // namespace
}  // namespace config
