// Drives `ruvelo mcp` with the official MCP TypeScript SDK (client.mjs,
// installed into the build folder by the mcp_sdk_install test): SDK 1.32.2,
// which speaks only the handshake revisions, and SDK 2.5.0, which also
// speaks MCP 2026-07-28 when it negotiates.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "support/cli.h"
#include "support/mock_service.h"
#include "support/process.h"
#include "support/wine_user_dir.h"

namespace {

using namespace testing_support;

// Where Node.js is missing or too old for the SDK, the install left the
// reason behind, and every test skips with it.
class McpSdkClient : public ::testing::Test {
 protected:
  void SetUp() override {
    const base::Result<std::string> reason = base::ReadFile(SDK_DIR "/skipped");
    if (reason.ok()) GTEST_SKIP() << *reason;
  }
};

std::string searchPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/bin:/bin";
}

// The generated product that the result budget is measured on.
const MockOptions kLargeProduct{.args = {"--generate", "large"}};

// Node.js running client.mjs with these arguments, in cwd with this
// environment; client.mjs starts the executable under test as the server.
Invocation clientInvocation(const std::vector<std::string>& args, std::map<std::string, std::string> env,
                            const std::string& cwd) {
  const Invocation server = RuveloInvocation(RuveloBinary(), {}, std::move(env));
  std::vector<std::string> all = {SDK_DIR "/client.mjs"};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back("--");
  all.push_back(server.program);
  all.insert(all.end(), server.args.begin(), server.args.end());
  return {.program = NODE_EXECUTABLE, .args = all, .env = server.env, .cwd = cwd};
}

// Runs client.mjs with these arguments against a fresh mock service.
Outcome runClient(const std::vector<std::string>& args, const MockOptions& product = {}) {
  MockService mock(product);
  return run(clientInvocation(args,
                              {{"PATH", searchPath()},
                               {"HOME", "/nonexistent"},
                               {"RUVELO_CONFIG_DIR", "/nonexistent/ruvelo"},
                               {"RUVELO_NO_UPDATE_CHECK", "1"},
                               {"RUVELO_SERVER", mock.url()},
                               {"RUVELO_TOKEN", kOwnerToken},
                               {"RUVELO_PRODUCT", kDemoProduct}},
                              SDK_DIR));
}

TEST_F(McpSdkClient, ConnectsListsAndCallsEveryReadTool) {
  const Outcome o = runClient({});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
}

TEST_F(McpSdkClient, CallsEveryWriteToolOfAServerThatIsNotReadOnly) {
  const Outcome o = runClient({"write"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
}

TEST_F(McpSdkClient, ReadsALargeProductWithinTheResultBudget) {
  const Outcome o = runClient({"large"}, kLargeProduct);
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find(" of 4000\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("paged: 4000\n"), std::string::npos) << o.out;
}

TEST_F(McpSdkClient, ListsTheToolsOfChosenGroupsAndCallsOne) {
  const Outcome o = runClient({"narrow"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(o.out, "get_requirement: ok\n");
}

// SDK 2.5.0 passes the server only HOME, PATH and a few more variables, as
// agent hosts built on it do: the settings come from a repository set up
// by `ruvelo init --agents` and the token from `ruvelo login`, as a user
// would have them.
class McpSdk2Client : public McpSdkClient {
 protected:
  explicit McpSdk2Client(const MockOptions& product = {})
      : mock_(product), home_(base::testing::TempDir()), repo_(base::testing::TempDir()) {}

  void SetUp() override {
    McpSdkClient::SetUp();
    if (IsSkipped()) return;
    base::testing::MakeDir(repo_ + "/.git");
    Ruvelo user;
    user.env = {{"HOME", home_}, {"RUVELO_CONFIG_DIR", ""}};
    user.cwd = repo_;
    {
      const WineUserDirLock shared;
      const Outcome login = user({"login", "--server", mock_.url()}, std::string(kOwnerToken) + "\n");
      EXPECT_EQ(login.code, 0) << login.err;
    }
    const Outcome init = user({"init", "--agents", "--server", mock_.url(), "--product", kDemoProduct});
    EXPECT_EQ(init.code, 0) << init.err;
  }

  // Runs client.mjs in the repository with these arguments.
  Outcome runClient(const std::vector<std::string>& args) const {
    return run(clientInvocation(args, {{"PATH", searchPath()}, {"HOME", home_}}, repo_));
  }

  MockService mock_;
  const std::string home_, repo_;
};

TEST_F(McpSdk2Client, PinnedToTheModernRevisionCallsEveryReadTool) {
  const Outcome o = runClient({"pin"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
}

TEST_F(McpSdk2Client, PinnedToTheModernRevisionCallsEveryWriteTool) {
  const Outcome o = runClient({"write", "pin"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
}

TEST_F(McpSdk2Client, PinnedToTheModernRevisionListsTheToolsOfChosenGroupsAndCallsOne) {
  const Outcome o = runClient({"narrow", "pin"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(o.out, "get_requirement: ok\n");
}

class McpSdk2ClientOfALargeProduct : public McpSdk2Client {
 protected:
  McpSdk2ClientOfALargeProduct() : McpSdk2Client(kLargeProduct) {}
};

TEST_F(McpSdk2ClientOfALargeProduct, PinnedToTheModernRevisionReadsItWithinTheResultBudget) {
  const Outcome o = runClient({"large", "pin"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("paged: 4000\n"), std::string::npos) << o.out;
}

TEST_F(McpSdk2Client, NegotiatesTheModernRevisionOrTheHandshakeAsAsked) {
  for (const std::string mode : {"auto", "legacy"}) {
    const Outcome o = runClient({mode});
    EXPECT_EQ(o.code, 0) << mode << "\n" << o.out << o.err;
  }
}

}  // namespace
