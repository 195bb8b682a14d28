// Drives `ruvelo mcp` with the official MCP TypeScript SDK (client.mjs,
// installed into the build folder by the mcp_sdk_install test).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/mock_service.h"
#include "support/process.h"

namespace {

using namespace testing_support;

TEST(McpSdkClient, ConnectsListsAndCallsEveryReadTool) {
  MockService mock;
  const char* path = std::getenv("PATH");
  const Outcome o = run(Invocation{
      .program = NODE_EXECUTABLE,
      .args = {SDK_DIR "/client.mjs", RUVELO_BINARY},
      .env = {{"PATH", path != nullptr ? path : "/usr/bin:/bin"},
              {"HOME", "/nonexistent"},
              {"RUVELO_CONFIG_DIR", "/nonexistent/ruvelo"},
              {"RUVELO_NO_UPDATE_CHECK", "1"},
              {"RUVELO_SERVER", mock.url()},
              {"RUVELO_TOKEN", kOwnerToken},
              {"RUVELO_PRODUCT", kDemoProduct}},
      .cwd = SDK_DIR,
  });
  EXPECT_EQ(o.code, 0) << o.out << o.err;
}

}  // namespace
