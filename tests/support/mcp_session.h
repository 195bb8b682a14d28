// A conversation with `ruvelo mcp`: requests with ids of their own, the
// handshake, and tool calls.
#pragma once

#include <string>

#include "json/json.h"
#include "support/child.h"

namespace testing_support {

class McpSession {
 public:
  explicit McpSession(const Invocation& inv) : child_(inv) {}

  // Sends a request and returns the response that comes next; a test
  // failure when none comes.
  json::Value request(const std::string& method, const json::Value& params);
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
  int lastID_ = 0;
};

// A tools/call request line.
std::string CallLine(int id, const std::string& tool, const json::Value& arguments);

}  // namespace testing_support
