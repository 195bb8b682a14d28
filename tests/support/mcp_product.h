// Tests of `ruvelo mcp` against the suite's mock service.
#pragma once

#include <string>
#include <vector>

#include "support/cli.h"
#include "support/mcp_session.h"
#include "support/mock_product.h"

namespace testing_support {

// The read tools in the order "tools/list" gives them.
extern const std::vector<std::string> kReadTools;
// The write tools, which follow them when the server is not read-only.
extern const std::vector<std::string> kWriteTools;

class McpProductTest : public MockProductTest {
 protected:
  // `ruvelo mcp` with the mock as server, the token and the product.
  static Invocation mcp(std::vector<std::string> flags = {"--read-only"}, const std::string& token = kOwnerToken,
                        const std::string& product = kDemoProduct);
};

}  // namespace testing_support
