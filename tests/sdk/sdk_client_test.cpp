// Drives `ruvelo mcp` with the official MCP TypeScript SDK (client.mjs,
// installed into the build folder by the mcp_sdk_install test).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/mock_service.h"
#include "support/process.h"

namespace {

using namespace testing_support;

// Runs client.mjs with these arguments against a fresh mock service.
Outcome runClient(const std::vector<std::string>& args) {
  MockService mock;
  const char* path = std::getenv("PATH");
  std::vector<std::string> all = {SDK_DIR "/client.mjs", RUVELO_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return run(Invocation{
      .program = NODE_EXECUTABLE,
      .args = all,
      .env = {{"PATH", path != nullptr ? path : "/usr/bin:/bin"},
              {"HOME", "/nonexistent"},
              {"RUVELO_CONFIG_DIR", "/nonexistent/ruvelo"},
              {"RUVELO_NO_UPDATE_CHECK", "1"},
              {"RUVELO_SERVER", mock.url()},
              {"RUVELO_TOKEN", kOwnerToken},
              {"RUVELO_PRODUCT", kDemoProduct}},
      .cwd = SDK_DIR,
  });
}

TEST(McpSdkClient, ConnectsListsAndCallsEveryReadTool) {
  const Outcome o = runClient({});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
}

TEST(McpSdkClient, CallsEveryWriteToolOfAServerThatIsNotReadOnly) {
  const Outcome o = runClient({"write"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
}

}  // namespace
