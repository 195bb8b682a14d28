// login, logout and whoami against the mock service: where the token comes
// from and where it goes (only into the user file, never into output, the
// argument list or another file), and the identity report.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/console.h"
#include "support/mock_suite.h"
#include "support/wine_user_dir.h"

namespace {

using namespace testing_support;
using base::testing::DirEntries;
using base::testing::TempDir;

// Points ruvelo at the mock service and at a configuration directory of the test's own. Tests that
// need another environment change a copy of the ruvelo member, so that their later calls through
// the member keep the settings made here.
class Account : public MockSuite {
 protected:
  void SetUp() override {
    MockSuite::SetUp();
    configDir = TempDir() + "/config/ruvelo";  // created by the first login
    userFile = configDir + "/config.json";
    shownUserFile = ShownJoin(configDir, "config.json");
    ruvelo.env = {{"RUVELO_SERVER", mock->url()}, {"RUVELO_CONFIG_DIR", configDir}};
  }

  // A missing or unreadable file reads as an empty string. Tests that check for an unchanged file
  // therefore write one first, or they could end up comparing two empty strings.
  std::string stored() const { return base::ReadFile(userFile).ok() ? *base::ReadFile(userFile) : ""; }

  // A user file holding a token for another server only.
  void storeOtherServer() const {
    // The text has the layout ruvelo itself writes, since the logout test expects exactly these
    // bytes after ruvelo has added and removed an entry of its own.
    base::testing::WriteTextFile(userFile,
                                 "{\n  \"servers\": {\n    \"https://other.example\": {\n      \"token\": \"t\"\n    }\n"
                                 "  }\n}\n");
  }

  // A failed stat gives 0, which matches neither of the expected modes, so a missing file fails
  // the check.
  static mode_t modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }

  // The argument lists of all processes, each word followed by a blank.
  static std::string commandLines() {
    std::string all;
    for (const std::string& entry : DirEntries("/proc")) {
      // Entries of /proc that are not processes have no such file; the stream then fails to open
      // and they add just an empty line. The words in cmdline end with a NUL byte, hence the
      // delimiter below.
      std::ifstream in("/proc/" + entry + "/cmdline");
      std::string word;
      while (std::getline(in, word, '\0')) all += word + " ";
      all += "\n";
    }
    return all;
  }

  static void expectNoSecret(const Outcome& o, const std::string& token) {
    EXPECT_EQ(o.out.find(token), std::string::npos) << o.out;
    EXPECT_EQ(o.err.find(token), std::string::npos) << o.err;
  }

  Ruvelo ruvelo;
  std::string configDir, userFile;
  std::string shownUserFile;  // userFile as ruvelo names it
};

TEST_F(Account, LoginFromStdinStoresTheTrimmedTokenOwnerOnly) {
  // The token has blanks before it and a blank and a tab after it, and a second line follows. Only
  // the trimmed first line may be stored.
  auto o = ruvelo({"login"}, std::string("  ") + kOwnerToken + " \t\nnot read\n");
  ASSERT_EQ(o.code, 0) << o.err;
  expectNoSecret(o, kOwnerToken);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "Server:       " + mock->url() + "\nUser:         alice\nCredentials:  " + shownUserFile + "\n");
  EXPECT_EQ(stored(), "{\n  \"servers\": {\n    \"" + mock->url() + "\": {\n      \"token\": \"" + kOwnerToken +
                          "\",\n      \"username\": \"alice\"\n    }\n  }\n}\n");
  // Windows keeps who may read a file in its access list; the modes Wine
  // gives the files it creates say nothing of it.
  if (!UnderWindows()) {
    EXPECT_EQ(modeOf(userFile), 0600u);
    EXPECT_EQ(modeOf(configDir), 0700u);
  }
  // Whatever the save or its lock needed besides the user file must be gone when login ends.
  EXPECT_EQ(DirEntries(configDir), std::vector<std::string>{"config.json"});

  // This is a second login to the same server, so it has to replace the entry: the checks below
  // want the new token in the file and the old one gone.
  o = ruvelo({"login", "-o", "json"}, kDeveloperToken);  // a last line without line feed counts
  ASSERT_EQ(o.code, 0) << o.err;
  // Dump quotes and escapes the path as a JSON string, which matters for one with backslashes in
  // it.
  EXPECT_EQ(o.out, "{\n  \"credentials_file\": " + json::Dump(json::Value(shownUserFile)) + ",\n  \"server\": \"" + mock->url() +
                       "\",\n  \"username\": \"bob\"\n}\n");
  EXPECT_NE(stored().find(kDeveloperToken), std::string::npos);
  EXPECT_EQ(stored().find(kOwnerToken), std::string::npos);
}

TEST_F(Account, LoginAtTheConsoleReadsWithoutEchoAndPromptsOnStderr) {
  if (UnderWindows()) GTEST_SKIP() << kNoPseudoTerminals;
  // Hold the answer of the identity check, so the token is in use while the
  // argument lists of all processes are read.
  mock->fault({.Method = "GET",
               .Path = "/api/v1/user/me",
               .Status = 200,
               .Body = R"({"data": {"id": "u1", "username": "alice"}})",
               .DelayMS = 500});
  // The arguments double as a marker: the scan of the argument lists below looks for them to
  // recognise this process.
  ConsoleProcess login(ruvelo.invocation({"login", "-o", "md"}));
  const std::string prompt = "Create a token at " + mock->url() + "/user/tokens\nPersonal access token: ";
  ASSERT_TRUE(login.waitForStderr(prompt)) << login.finish().err;
  // Typing has to wait until echo is off. Otherwise the terminal could show the token merely
  // because the test was too quick, and the check of echoed() would fail.
  ASSERT_TRUE(login.waitForEchoOff());
  login.type(std::string(kOwnerToken) + "\n");
  // The line feed after the prompt shows that the typed line has been taken. From here the delayed
  // answer keeps login running for the scan.
  ASSERT_TRUE(login.waitForStderr(prompt + "\n"));
  // Proves that the scan sees the running login. Without it, the next check would also pass if the
  // process had already ended.
  EXPECT_NE(commandLines().find(" login -o md"), std::string::npos);
  EXPECT_EQ(commandLines().find(kOwnerToken), std::string::npos);

  const Outcome o = login.finish();
  ASSERT_EQ(o.code, 0) << o.err;
  // Prompt and line feed belong to stderr alone, so the report on stdout can be piped on without
  // them.
  EXPECT_EQ(o.err, prompt + "\n");
  EXPECT_EQ(o.out, "## Logged in\n\n- **Server:** " + mock->url() + "\n- **User:** alice\n- **Credentials:** " +
                       shownUserFile + "\n");
  EXPECT_EQ(login.echoed().find(kOwnerToken), std::string::npos) << login.echoed();
  EXPECT_NE(stored().find(kOwnerToken), std::string::npos);
}

TEST_F(Account, RejectedTokenAndBadInputLeaveTheUserFileAsItWas) {
  // With an entry already in the file, "unchanged" means that real contents survived and not just
  // that no file was made.
  storeOtherServer();
  const std::string before = stored();
  struct Case {
    std::string input;
    int code;
    std::string err;
  };
  // Exit code 2 stands for a refusal by the service, 1 for input that login turns down itself. A
  // carriage return at the end of the line is trimmed like a blank, but one inside the token is an
  // error.
  const std::vector<Case> cases = {
      {std::string(kRevokedToken) + "\n", 2, "ruvelo: the server rejected the token (invalid, expired or revoked)\n"},
      {"", 1, "ruvelo: read token from stdin: no input\n"},
      {"\n", 1, "ruvelo: empty token\n"},
      {" \t \r\n", 1, "ruvelo: empty token\n"},
      {"rvl_demo\rowner_alice\n", 1,
       "ruvelo: read token: the token contains a line break or another control character\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto o = ruvelo({"login"}, c.input);
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(DirEntries(configDir), std::vector<std::string>{"config.json"});
  }
  EXPECT_EQ(mock->requests().size(), 1u);  // only the revoked token reached the service

  EXPECT_EQ(ruvelo({"login", "x"}, kOwnerToken).err, "ruvelo: login takes no arguments; the token is read from stdin\n");
  // A copy, so that the call after this one still has its server from the environment.
  Ruvelo noServer = ruvelo;
  noServer.env.erase("RUVELO_SERVER");
  EXPECT_EQ(noServer({"login"}, kOwnerToken).err,
            "ruvelo: no server configured: pass --server, set RUVELO_SERVER, or add it to .ruvelo.json\n");
  EXPECT_EQ(ruvelo({"login", "--server", "ftp://x"}, kOwnerToken).code, 1);
}

TEST_F(Account, UnreadableUserFileStopsLoginBeforeAnythingIsRead) {
  // Reading the path fails with "is a directory", an error other than a missing file, which login
  // accepts as a first use.
  base::testing::MakeDir(userFile);  // a directory where the file belongs
  auto o = ruvelo({"login"}, kOwnerToken);
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: read " + shownUserFile + ": is a directory\n");
  // The user file is read before the token is checked with the service, so a file that cannot be
  // updated costs no request.
  EXPECT_TRUE(mock->requests().empty());
  EXPECT_TRUE(DirEntries(userFile).empty());
}

TEST_F(Account, KillDuringTheSaveLeavesTheOldFile) {
  storeOtherServer();
  const std::string before = stored();
  // The new file is larger than the old; a file size limit between the two
  // stops the process with SIGXFSZ in the middle of writing it.
  rlimit saved{}, core{};
  // A child process inherits the limits, so they are lowered in the test process just for the one
  // run and put back right after it, before anything else here writes a file.
  getrlimit(RLIMIT_FSIZE, &saved);
  getrlimit(RLIMIT_CORE, &core);
  // Only the soft limits change; with the hard limits kept, the old values can be restored without
  // privileges. The stored text has 79 bytes, so the limit is 89, which the added entry exceeds.
  // SIGXFSZ normally dumps core, and the zero core limit prevents that file.
  const rlimit small{before.size() + 10, saved.rlim_max}, noCore{0, core.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  setrlimit(RLIMIT_CORE, &noCore);
  auto o = ruvelo({"login"}, kOwnerToken);
  setrlimit(RLIMIT_FSIZE, &saved);
  setrlimit(RLIMIT_CORE, &core);
  // Death by a signal is reported the way shells do it, as 128 plus the signal number. This also
  // proves that the limit was hit and the save did not simply succeed.
  EXPECT_EQ(o.code, 128 + SIGXFSZ) << o.err;
  EXPECT_EQ(stored(), before);
}

TEST_F(Account, ConcurrentLoginsToTwoServersKeepBothTokens) {
  MockService second;
  int lost = 0;
  // Whether an update gets lost depends on timing, so the race is run repeatedly. Each round
  // removes the file first, which makes both logins start without one.
  for (int round = 0; round < 20; ++round) {
    (void)unlink(userFile.c_str());
    Outcome first, other;
    std::thread a([&] { first = ruvelo({"login", "--server", mock->url()}, kOwnerToken); });
    std::thread b([&] { other = ruvelo({"login", "--server", second.url()}, kDeveloperToken); });
    // Both threads are joined before the first ASSERT, because a failing ASSERT returns from the
    // test, and destroying a thread that is still joinable ends the whole program.
    a.join();
    b.join();
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(other.code, 0) << other.err;
    auto user = json::Parse(stored());
    // If one login read the file before the other saved and wrote it afterwards, only one server
    // would be left. Such rounds are counted, not failed at once, so the message tells how often
    // it happened.
    if (!user.ok() || (*user)["servers"].size() != 2) ++lost;
  }
  EXPECT_EQ(lost, 0) << "rounds that kept one token, of 20";
  auto user = json::Parse(stored());
  EXPECT_EQ((*user)["servers"][mock->url()]["token"], kOwnerToken);
  EXPECT_EQ((*user)["servers"][second.url()]["token"], kDeveloperToken);
  EXPECT_EQ(DirEntries(configDir), std::vector<std::string>{"config.json"});  // no lock or temporary file stays
}

TEST_F(Account, LoginNormalizesTheServerAndWarnsWhenTheEnvironmentWins) {
  // Keeps the colon: a URL ending in ":8080" gives ":8080", ready to be put after another host
  // name.
  const std::string port = mock->url().substr(mock->url().rfind(':'));
  Ruvelo shouting = ruvelo;
  shouting.env["RUVELO_SERVER"] = "HTTP://LOCALHOST" + port + "/api/v1/";
  shouting.env["RUVELO_TOKEN"] = kDeveloperToken;
  auto o = shouting({"login"}, std::string(kOwnerToken) + "\n");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "warning: RUVELO_TOKEN is set and takes precedence over the stored token\n");
  EXPECT_NE(stored().find("\"http://localhost" + port + "\""), std::string::npos) << stored();

  // This environment spells the server in its normalized form and sets no token, so whoami can
  // only succeed by finding the entry stored above. The answer "alice" also shows that login took
  // the token from stdin and not the one in RUVELO_TOKEN.
  Ruvelo plain = ruvelo;
  plain.env["RUVELO_SERVER"] = "http://localhost" + port;
  o = plain({"whoami", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  auto view = json::Parse(o.out);
  EXPECT_EQ((*view)["user"]["username"], "alice");
  EXPECT_EQ((*view)["token_from"], shownUserFile);

  plain.env["RUVELO_TOKEN"] = kDeveloperToken;  // the variable beats the stored token
  o = plain({"whoami", "-o", "json"});
  view = json::Parse(o.out);
  EXPECT_EQ((*view)["user"]["username"], "bob");
  EXPECT_EQ((*view)["token_from"], "RUVELO_TOKEN");
}

TEST_F(Account, LogoutRemovesOnlyThisServersTokenAndNeverCallsTheService) {
  storeOtherServer();
  ASSERT_EQ(ruvelo({"login"}, kOwnerToken).code, 0);
  const std::string otherOnly = "{\n  \"servers\": {\n    \"https://other.example\": {\n      \"token\": \"t\"\n    }\n"
                                "  }\n}\n";
  // The login above did call the service; its requests are dropped so that the check for none
  // covers logout alone.
  mock->clearRequests();
  // The order matters: the first round removes the token, the second finds none left. Both exit
  // with 0 and leave stdout empty, even when JSON is asked for.
  for (const char* format : {"table", "json"}) {
    SCOPED_TRACE(format);
    auto o = ruvelo({"logout", "-o", format});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "");
    if (std::string(format) == "table") {
      EXPECT_EQ(o.err, "Removed the stored token for " + mock->url() +
                           ".\nThe token itself stays valid until you revoke it at " + mock->url() + "/user/tokens\n");
    } else {
      EXPECT_EQ(o.err, "no stored token for " + mock->url() + "\n");
    }
    EXPECT_EQ(stored(), otherOnly);
  }
  EXPECT_TRUE(mock->requests().empty());
  EXPECT_EQ(ruvelo({"logout", "now"}).err, "ruvelo: logout takes no arguments\n");
  Ruvelo noServer = ruvelo;
  noServer.env.erase("RUVELO_SERVER");
  EXPECT_EQ(noServer({"logout"}).err, "ruvelo: no server configured: pass --server or set RUVELO_SERVER\n");
}

TEST_F(Account, WhoamiShowsIdentityProductAndSources) {
  ASSERT_EQ(ruvelo({"login"}, kOwnerToken).code, 0);
  Ruvelo r = ruvelo;
  r.env["RUVELO_PRODUCT"] = kDemoProduct;
  auto o = r({"whoami"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "User:           alice\n"
                   "Display name:   Alice Moreau\n"
                   "Administrator:  no\n"
                   "Server:         " + mock->url() + "  [RUVELO_SERVER]\n"
                   "Product:        Tally (" + std::string(kDemoProduct) + ")  [RUVELO_PRODUCT]\n"
                   "Token from:     " + shownUserFile + "\n");

  // The option wins over RUVELO_PRODUCT, and the source in brackets changes with it.
  o = r({"whoami", "-o", "md", "--product", kLegacyProduct});
  EXPECT_EQ(o.out, "## Identity\n\n- **User:** alice\n- **Display name:** Alice Moreau\n- **Administrator:** no\n"
                   "- **Server:** " + mock->url() + "  [RUVELO_SERVER]\n"
                   "- **Product:** Tally Legacy (" + std::string(kLegacyProduct) + ")  [--product]\n"
                   "- **Token from:** " + shownUserFile + "\n");

  o = r({"whoami", "-o", "json"});
  auto view = json::Parse(o.out);
  ASSERT_TRUE(view.ok()) << o.out;
  EXPECT_EQ((*view)["product"]["name"], "Tally");
  EXPECT_EQ((*view)["product_from"], "RUVELO_PRODUCT");
  EXPECT_EQ((*view)["server"], mock->url());
  EXPECT_EQ((*view)["server_from"], "RUVELO_SERVER");
  EXPECT_EQ((*view)["user"]["display_name"], "Alice Moreau");
  // The token member appears for a restricted token, as the next test shows; the owner's token has
  // no such limits to report.
  EXPECT_FALSE((*view)["user"].contains("token"));
  std::vector<std::string> keys;
  for (const auto& [k, v] : view->items()) keys.push_back(k);
  // The list is exact, so a member added to the report has to be added here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"product", "product_from", "server", "server_from", "token_from", "user"}));
  expectNoSecret(o, kOwnerToken);
}

TEST_F(Account, WhoamiWithARestrictedTokenAnUnseenProductOrNone) {
  Ruvelo r = ruvelo;
  r.env["RUVELO_TOKEN"] = kReadOnlyToken;
  r.env["RUVELO_PRODUCT"] = kLegacyProduct;  // not among the token's products
  auto o = r({"whoami"});
  ASSERT_EQ(o.code, 0) << o.err;
  // Values start one column further right than in the test before, because "Token products:" is
  // now the longest label. A product the token cannot see is reported in its line and does not
  // make whoami fail.
  EXPECT_NE(o.out.find("Product:         " + std::string(kLegacyProduct) + " — not found or no access  [RUVELO_PRODUCT]\n"
                       "Token from:      RUVELO_TOKEN\n"
                       "Token scopes:    read\n"
                       "Token role cap:  viewer\n"
                       "Token products:  " + std::string(kDemoProduct) + "\n"),
            std::string::npos)
      << o.out;
  o = r({"whoami", "-o", "json"});
  auto view = json::Parse(o.out);
  EXPECT_TRUE((*view)["product"].is_null());
  EXPECT_EQ((*view)["user"]["token"]["role_cap"], "viewer");

  r.env.erase("RUVELO_PRODUCT");
  o = r({"whoami", "-o", "json"});
  view = json::Parse(o.out);
  // Product is null here as it was for the unseen one, but now nothing named a product, so its
  // source is empty.
  EXPECT_TRUE((*view)["product"].is_null());
  EXPECT_EQ((*view)["product_from"], "");

  // No token at all is found out locally and gives 1; a token the service refuses gives 2.
  Ruvelo anonymous = ruvelo;
  o = anonymous({"whoami"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: not logged in to " + mock->url() + ": run `ruvelo login` or set RUVELO_TOKEN\n");
  r.env["RUVELO_TOKEN"] = kRevokedToken;
  EXPECT_EQ(r({"whoami"}).code, 2);
}

// Without RUVELO_CONFIG_DIR a Windows executable keeps the token in the
// roaming application data folder, %APPDATA%\ruvelo, which every test of
// a run shares: this test's server (its own port) has an entry of its own
// there, and the changes hold the folder's lock.
TEST_F(Account, OnWindowsLoginStoresTheTokenUnderAppDataAndWhoamiReadsItBack) {
  if (!UnderWindows()) GTEST_SKIP() << "the user directory of a Windows executable";
  // Replaces the directory set by the fixture; an empty value has to count as no setting for the
  // shared folder to be used.
  ruvelo.env["RUVELO_CONFIG_DIR"] = "";
  const std::string sharedFile = WineUserDir() + "/config.json";
  // Gives an empty string when the file or this server's entry is missing. The file is read anew
  // on each call, so the same lambda serves before and after logout.
  const auto storedToken = [&]() -> std::string {
    const base::Result<std::string> text = base::ReadFile(sharedFile);
    if (!text.ok()) return "";
    auto file = json::Parse(*text);
    if (!file.ok() || !file->contains("servers") || !(*file)["servers"].contains(mock->url())) return "";
    return (*file)["servers"][mock->url()].value("token", std::string());
  };
  {
    // The block limits the lock to the one command that changes the shared file; whoami and the
    // reads below run without it.
    const WineUserDirLock shared;
    const Outcome login = ruvelo({"login"}, std::string(kOwnerToken) + "\n");
    ASSERT_EQ(login.code, 0) << login.err;
    expectNoSecret(login, kOwnerToken);
  }
  EXPECT_EQ(storedToken(), kOwnerToken);

  Outcome o = ruvelo({"whoami", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  const auto view = json::Parse(o.out);
  ASSERT_TRUE(view.ok()) << o.out;
  EXPECT_EQ((*view)["user"]["username"], "alice");

  {
    const WineUserDirLock shared;
    o = ruvelo({"logout"});
    EXPECT_EQ(o.code, 0) << o.err;
  }
  EXPECT_EQ(storedToken(), "");
}

}  // namespace
