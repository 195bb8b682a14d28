/*
 * Shapes the failures of tool calls: toolError adds advice to refused requests, failedCall turns
 * an error into a result the peer can read, and requireRef stops a blank reference early.
 */
#include "cli/mcp/tool.h"

#include "base/text.h"
#include "client/errors.h"

namespace mcp {

base::Error toolError(base::Error err) {
  if (client::IsUnauthorized(err)) {
    return base::Wrap(err, err.Message() +
                               " (the Ruvelo token is missing, invalid, expired or revoked: run `ruvelo login` or "
                               "set RUVELO_TOKEN)");
  }
  if (client::IsForbidden(err)) {
    return base::Wrap(err, err.Message() + " (not permitted for your Ruvelo role in this product; ask a product owner)");
  }
  return err;
}

ToolResult failedCall(const base::Error& err) { return ToolResult{.Text = err.Message(), .IsError = true}; }

base::Error requireRef(std::string_view ref) {
  // Trimming serves only this test, so "  " is refused but " x " passes unchanged.
  if (base::TrimSpace(ref).empty()) return base::New("\"ref\" is required");
  return {};
}

}  // namespace mcp
