// The MCP server over the JSON-RPC layer, in both eras of the protocol:
// the initialize handshake with its protocol version negotiation, the
// discovery of what the server is, and the tool registry behind
// "tools/list" and "tools/call". A call's arguments are checked against
// the tool's input schema before the tool runs; a failing tool answers
// with an error result, never with a protocol error.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/mcp/era.h"
#include "cli/mcp/protocol.h"
#include "json/record.h"

namespace mcp {

// The hints an agent host reads to decide how carefully to treat a tool.
struct Annotations {
  std::string Title;
  std::optional<bool> ReadOnlyHint, DestructiveHint, IdempotentHint, OpenWorldHint;

  static constexpr auto Fields() {
    return json::fields(json::field("title", &Annotations::Title, json::omitempty),
                        json::field("readOnlyHint", &Annotations::ReadOnlyHint, json::omitempty),
                        json::field("destructiveHint", &Annotations::DestructiveHint, json::omitempty),
                        json::field("idempotentHint", &Annotations::IdempotentHint, json::omitempty),
                        json::field("openWorldHint", &Annotations::OpenWorldHint, json::omitempty));
  }
};

// What one call of a tool gives.
struct ToolResult {
  std::string Text;
  json::Value Structured;  // null on error
  bool IsError = false;
};

// Runs one call whose arguments match the tool's input schema.
using ToolCall = std::function<ToolResult(const base::Context& ctx, const json::Document& arguments)>;

// A tool as "tools/list" describes it, with its call.
struct Tool {
  std::string Name, Title, Description;
  json::Value InputSchema, OutputSchema;
  Annotations Hints;
  ToolCall Call;

  static constexpr auto Fields() {
    return json::fields(json::field("name", &Tool::Name), json::field("title", &Tool::Title),
                        json::field("description", &Tool::Description), json::field("inputSchema", &Tool::InputSchema),
                        json::field("outputSchema", &Tool::OutputSchema), json::field("annotations", &Tool::Hints));
  }
};

class Server {
 public:
  // version and instructions go to the agent in the initialize and
  // discovery results; send writes one message line (see Protocol).
  Server(std::string version, std::string instructions, std::function<void(std::string)> send);

  // Tools are registered before the first message; "tools/list" keeps
  // their order.
  void registerTool(Tool tool);
  const std::vector<Tool>& tools() const { return tools_; }

  Protocol& protocol() { return protocol_; }

 private:
  Reply initialize(const json::Document& params);
  Reply discover() const;
  Reply listTools() const;
  Reply callTool(const base::Context& ctx, const json::Document& params) const;
  // Legacy requests other than initialize and ping wait for the handshake;
  // modern ones have none to wait for.
  RequestHandler afterHandshake(RequestHandler handler) const;

  // Serves method in the eras that m gives it.
  void serve(const std::string& method, Method m, bool concurrent);

  const std::string instructions_;
  const Implementation identity_;
  std::atomic<bool> initialized_{false};
  const Eras eras_;
  std::vector<Tool> tools_;
  Protocol protocol_;  // last: its calls use the members above until it is gone
};

}  // namespace mcp
