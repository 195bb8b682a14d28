// A conversation with `ruvelo mcp`: requests with ids of their own, the
// handshake, and tool calls, in either era of the protocol.
#pragma once

#include <string>

#include "json/json.h"
#include "support/child.h"

namespace testing_support {

// What a modern (MCP 2026-07-28) request carries in "_meta".
json::Value ModernMeta();

class McpSession {
 public:
  // A legacy request belongs to the session initialize() began; a modern
  // one carries ModernMeta().
  enum class Era { legacy, modern };

  // Requests are of era unless they name one.
  explicit McpSession(const Invocation& inv, Era era = Era::legacy) : child_(inv), era_(era) {}

  // Sends a request and returns the response that comes next; a test
  // failure when none comes.
  json::Value request(const std::string& method, const json::Value& params) { return request(method, params, era_); }
  json::Value request(const std::string& method, const json::Value& params, Era era);
  // initialize with this protocol version, then notifications/initialized.
  json::Value initialize(const std::string& version = "2025-11-25");
  // The result of one tools/call.
  json::Value call(const std::string& tool, const json::Value& arguments);
  // Writes a line as it is.
  void send(const std::string& line) { child_.write(line + "\n"); }
  // The next line, parsed in member order; null when none came.
  json::Value next();

  Child& child() { return child_; }
  int nextID() { return ++lastID_; }

 private:
  Child child_;
  Era era_;
  int lastID_ = 0;
};

// A request line of an era; the members of "_meta" in params win over
// ModernMeta().
std::string RequestLine(int id, const std::string& method, json::Value params,
                        McpSession::Era era = McpSession::Era::legacy);
// A tools/call request line.
std::string CallLine(int id, const std::string& tool, const json::Value& arguments,
                     McpSession::Era era = McpSession::Era::legacy);

}  // namespace testing_support
