// How commands get their clients and sessions: the order of the
// configuration checks, the token-destination warning, requests without a
// token, errors in JSON, and the version and api commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "base/fs_testing.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/mock_service.h"

namespace {

using namespace testing_support;

// One mock service serves all tests of this suite and is reset before each, so a test sees only
// its own requests. Each test builds its own Ruvelo, and the environment alone supplies server,
// token and product.
class AppContext : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mock = new MockService(); }
  static void TearDownTestSuite() {
    delete mock;
    mock = nullptr;
  }
  void SetUp() override { mock->reset(); }

  // The Authorization kinds of the requests so far ("", "bearer").
  static std::vector<std::string> authorizations() {
    std::vector<std::string> out;
    for (const auto& r : mock->requests()) out.push_back(r["authorization"].get<std::string>());
    return out;
  }

  // Complete settings for the mock service; tests erase or replace a single variable to provoke
  // one particular error.
  static Ruvelo signedIn() {
    Ruvelo r;
    r.env = {{"RUVELO_SERVER", mock->url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
    return r;
  }

  static inline MockService* mock = nullptr;
};

// Each step meets the demand of the one before, so that the next check speaks up: server, plain
// HTTP, token, product.
TEST_F(AppContext, ConfigurationChecksComeInOrder) {
  Ruvelo none;
  auto o = none({"req", "list"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: no server configured: pass --server, set RUVELO_SERVER, or run `ruvelo init`\n");

  Ruvelo remote;
  remote.env["RUVELO_SERVER"] = "http://ruvelo.example.net";
  o = remote({"req", "list"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err,
            "ruvelo: refusing to send credentials over plain HTTP to a non-local server; use https:// (or allow plain "
            "HTTP explicitly): pass --allow-http or set RUVELO_ALLOW_HTTP=1\n");
  // The option gets past the HTTP check, and the missing token then stops the command, so the
  // example host is not contacted.
  o = remote({"req", "list", "--allow-http"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: not logged in to http://ruvelo.example.net: run `ruvelo login` or set RUVELO_TOKEN\n");

  Ruvelo noProduct = signedIn();
  noProduct.env.erase("RUVELO_PRODUCT");
  o = noProduct({"doc", "list"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: no product configured: pass --product, set RUVELO_PRODUCT, or run `ruvelo init`\n");
  EXPECT_TRUE(mock->requests().empty());
}

TEST_F(AppContext, WarnsOnceWhenTheRepositoryFileChoosesWhereTheTokenGoes) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a string constant.
  char dir[] = "/tmp/ruvelo-repo-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string repoFile = std::string(dir) + "/.ruvelo.json";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // ruvelo reads it.
  std::ofstream(repoFile) << R"({"server": ")" << mock->url() << R"(", "product": ")" << kDemoProduct << "\"}";

  Ruvelo fromFile;
  fromFile.cwd = dir;
  fromFile.env = {{"RUVELO_TOKEN", kOwnerToken}};
  auto o = fromFile({"req", "show", "FR-2"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "ruvelo: warning: sending the token from RUVELO_TOKEN to " + mock->url() + ", the server named in " +
                       ShownPath(repoFile) + ". Set RUVELO_SERVER as well, so that a changed file cannot redirect the token.\n");
  // The command sends more than five requests, yet stderr above held the warning a single time: it
  // is given per run and not per request.
  EXPECT_GT(mock->requests().size(), 5u);

  // The address stays the same, but now the environment names it and not the file, so there is
  // nothing to warn about.
  fromFile.env["RUVELO_SERVER"] = mock->url();
  o = fromFile({"req", "show", "FR-2"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
}

TEST_F(AppContext, ARepositoryFileOfAnotherUserAboveTheWorkTreeGetsNoToken) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  MockService planted;
  const std::string top = base::testing::TempDir();
  const std::string own = top + "/.ruvelo.json", shared = top + "/shared/.ruvelo.json";
  // A failing ASSERT inside the lambda leaves only the lambda; the test itself would go on.
  const auto write = [](const std::string& path, const std::string& server, uid_t owner) {
    base::testing::WriteTextFile(path, R"({"server": ")" + server + R"(", "product": ")" + kDemoProduct + "\"}");
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
  };
  write(own, mock->url(), 0);
  write(shared, planted.url(), 4242);  // planted in a shared parent by another user
  // The .git directory makes repo the root of the work tree, which puts the planted file one level
  // above it, outside.
  base::testing::MakeDir(top + "/shared/repo/.git");

  Ruvelo r;
  // The search climbs from here: repo has no file, the one in shared is ignored, and the one in
  // top belongs to root, who runs this test, and is used.
  r.cwd = top + "/shared/repo";
  r.env = {{"RUVELO_TOKEN", kOwnerToken}};
  auto o = r({"whoami", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  // Comparing rfind(text, 0) with 0 tests for a prefix; other warnings may follow the first.
  EXPECT_EQ(o.err.rfind("ruvelo: warning: ignoring " + ShownPath(shared) +
                            ": it is owned by another user and is not inside the git work tree\n",
                        0),
            0u)
      << o.err;
  auto view = json::Parse(o.out);
  EXPECT_EQ((*view)["server_from"], ShownPath(own));  // the search went on upward
  EXPECT_TRUE(planted.requests().empty());

  // At the root of the work tree the same file is the repository's own.
  ASSERT_EQ(rename(shared.c_str(), (top + "/shared/repo/.ruvelo.json").c_str()), 0);
  // Renaming keeps the foreign owner, so the place inside the work tree is all that has changed,
  // and it is enough for the file to be used.
  o = r({"whoami", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err.find("ignoring"), std::string::npos) << o.err;
  view = json::Parse(o.out);
  EXPECT_EQ((*view)["server"], planted.url());
  EXPECT_FALSE(planted.requests().empty());
}

TEST_F(AppContext, VersionNeedsNoTokenAndSendsNone) {
  Ruvelo r = signedIn();
  auto o = r({"version", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  auto view = json::Parse(o.out);
  ASSERT_TRUE(view.ok());
  EXPECT_EQ((*view)["server"]["url"], mock->url());
  EXPECT_EQ((*view)["server"]["compatible"], true);
  // Exactly one request went out, without an Authorization header, although a token was
  // configured.
  EXPECT_EQ(authorizations(), std::vector<std::string>{""});

  Ruvelo bare;
  o = bare({"version", "-o", "json"});
  ASSERT_EQ(o.code, 0);
  view = json::Parse(o.out);
  EXPECT_FALSE(view->contains("server"));
  EXPECT_FALSE((*view)["client"].contains("url"));
  EXPECT_FALSE((*view)["client"].contains("compatible"));
  EXPECT_EQ(bare({"version"}).out.rfind("Client:  v", 0), 0u);
  EXPECT_EQ(bare({"version", "x"}).err, "ruvelo: version takes no arguments\n");
}

TEST_F(AppContext, VersionWarnsAboutAnOldServerAndReportsAnUnreachableOne) {
  MockService old({.args = {"--api-level=0"}});
  Ruvelo r;
  r.env["RUVELO_SERVER"] = old.url();
  auto o = r({"version"});
  EXPECT_EQ(o.code, 0);
  // An old server is worth a warning only: the exit code above stays 0.
  EXPECT_EQ(o.err, "warning: the server implements API level 0, this client needs 1; upgrade the server\n");

  // Nothing is expected to listen on port 1, so the connection fails at once. The report is still
  // printed, with the server marked unreachable, before the command ends with 2.
  r.env["RUVELO_SERVER"] = "http://127.0.0.1:1";
  o = r({"version", "-o", "md"});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.out.find("- **Server:** http://127.0.0.1:1 — unreachable\n"), std::string::npos);
  EXPECT_EQ(o.err.rfind("ruvelo: GET http://127.0.0.1:1/api/v1/version: ", 0), 0u) << o.err;
}

TEST_F(AppContext, ErrorsInJSONAndTheLoginHint) {
  Ruvelo r = signedIn();
  auto o = r({"req", "show", "FR-999", "-o", "json"});
  EXPECT_EQ(o.code, 3);
  EXPECT_EQ(o.out, "");
  // With JSON output the error is an object too, but it stays on stderr and stdout remains empty.
  EXPECT_EQ(o.err, "{\n  \"error\": {\n    \"message\": \"no requirement or task matches \\\"FR-999\\\"\"\n  }\n}\n");

  r.env["RUVELO_TOKEN"] = kRevokedToken;
  o = r({"doc", "list", "-o", "json"});
  EXPECT_EQ(o.code, 2);
  auto err = json::Parse(o.err);
  ASSERT_TRUE(err.ok()) << o.err;
  EXPECT_TRUE((*err)["error"].contains("code"));
  // The hint to log in is left out of the JSON form; the same command in text form, run next, has
  // to show it.
  EXPECT_EQ(o.err.find("ruvelo login"), std::string::npos);
  o = r({"doc", "list"});
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("\n(the token is missing, invalid, expired or revoked: run `ruvelo login`)\n"),
            std::string::npos);
}

TEST_F(AppContext, APISendsRawRequests) {
  Ruvelo r = signedIn();
  auto o = r({"api", "products"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out.rfind("{\n  \"data\": [\n", 0), 0u);

  // "@-" takes the body from stdin. It is parsed before anything is sent, so bad JSON is a local
  // error with code 1.
  o = r({"api", "post", "/products/{product}/comments", "--data", "@-"}, "{not json");
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: --data is not valid JSON\n");

  o = r({"api", "get", "/api/v1/products/{product}/requirements/FR-999"});
  EXPECT_EQ(o.code, 3);
  // The service's error body goes to stdout like any raw answer, while stderr gets the message.
  // The hint about the token must not follow, since a missing item has nothing to do with it.
  EXPECT_NE(o.out.find("\"error\""), std::string::npos);
  EXPECT_EQ(o.err.rfind("ruvelo: ", 0), 0u);
  EXPECT_EQ(o.err.find("\n(the token"), std::string::npos);

  o = r({"api"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: usage: ruvelo api [METHOD] PATH [--data JSON|@file|@-]\n");

  const auto& requests = mock->requests();
  ASSERT_GE(requests.size(), 2u);
  // The last recorded request is the one for FR-999, since the usage error after it sent nothing.
  // {product} has been filled in, and a path that already starts with /api/v1 does not get it
  // twice.
  EXPECT_EQ(requests.back()["path"], std::string("/api/v1/products/") + kDemoProduct + "/requirements/FR-999");
  EXPECT_EQ(requests.back()["method"], "GET");
}

}  // namespace
