// Tests of `ruvelo mcp` against the suite's mock service.
#pragma once

#include <map>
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
  // Each tool's output schema, by name, as "tools/list" gives it.
  static std::map<std::string, json::Value> outputSchemas(McpSession& s);
};

// What "tools/call" answered with, compared with the command's output: its
// text with the -o md output, its structured result (member order included)
// with the -o json output, which must also match the tool's output schema.
// Timestamps are left out of the comparison: the mock's clock may tick
// between the call and the command.
void ExpectAnswersAsCommand(const json::Value& result, const std::string& markdown, const json::Value& structured,
                            const json::Value& schema, const std::string& label);

}  // namespace testing_support
