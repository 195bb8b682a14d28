#include "cli/mcp/server.h"

#include <algorithm>

#include "base/text.h"
#include "json/validate.h"

namespace mcp {

const std::vector<std::string> kProtocolVersions = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

namespace {

struct InitializeParams {
  std::string ProtocolVersion;
  static constexpr auto Fields() {
    return std::tuple{json::field("protocolVersion", &InitializeParams::ProtocolVersion)};
  }
};

struct Implementation {
  std::string Name, Title, Version;
  static constexpr auto Fields() {
    return std::tuple{json::field("name", &Implementation::Name), json::field("title", &Implementation::Title),
                      json::field("version", &Implementation::Version)};
  }
};

struct InitializeResult {
  std::string ProtocolVersion;
  json::Value Capabilities;
  Implementation ServerInfo;
  std::string Instructions;
  static constexpr auto Fields() {
    return std::tuple{json::field("protocolVersion", &InitializeResult::ProtocolVersion),
                      json::field("capabilities", &InitializeResult::Capabilities),
                      json::field("serverInfo", &InitializeResult::ServerInfo),
                      json::field("instructions", &InitializeResult::Instructions)};
  }
};

struct CallParams {
  std::string Name;
  json::Document Arguments;
  static constexpr auto Fields() {
    return std::tuple{json::field("name", &CallParams::Name), json::field("arguments", &CallParams::Arguments)};
  }
};

struct TextContent {
  std::string Type = "text";
  std::string Text;
  static constexpr auto Fields() {
    return std::tuple{json::field("type", &TextContent::Type), json::field("text", &TextContent::Text)};
  }
};

struct CallResult {
  std::vector<TextContent> Content;
  json::Value StructuredContent;
  bool IsError = false;
  static constexpr auto Fields() {
    return std::tuple{json::field("content", &CallResult::Content),
                      json::field("structuredContent", &CallResult::StructuredContent, json::omitempty),
                      json::field("isError", &CallResult::IsError, json::omitempty)};
  }
};

}  // namespace

Server::Server(std::string version, std::string instructions, std::function<void(std::string)> send)
    : version_(std::move(version)), instructions_(std::move(instructions)), protocol_(std::move(send)) {
  protocol_.onRequest(
      "initialize", [this](const base::Context&, const json::Document& params) { return initialize(params); }, false);
  protocol_.onNotification("notifications/initialized", [](const json::Document&) {});
  protocol_.onRequest(
      "tools/list", afterHandshake([this](const base::Context&, const json::Document&) { return listTools(); }), false);
  protocol_.onRequest("tools/call",
                      afterHandshake([this](const base::Context& ctx, const json::Document& params) {
                        return callTool(ctx, params);
                      }),
                      true);
}

void Server::registerTool(Tool tool) { tools_.push_back(std::move(tool)); }

RequestHandler Server::afterHandshake(RequestHandler handler) const {
  return [this, handler = std::move(handler)](const base::Context& ctx, const json::Document& params) {
    if (!initialized_.load()) return Reply::Error(kInvalidRequest, "the session is not initialized: send initialize first");
    return handler(ctx, params);
  };
}

Reply Server::initialize(const json::Document& params) {
  InitializeParams p;
  if (base::Error e = json::Decode(params, p)) return Reply::Error(kInvalidParams, e.Message());
  if (p.ProtocolVersion.empty()) return Reply::Error(kInvalidParams, "\"protocolVersion\" is required");
  // The client's version when we speak it; else our newest, and the client
  // decides whether it can go on.
  const bool known = std::find(kProtocolVersions.begin(), kProtocolVersions.end(), p.ProtocolVersion) !=
                     kProtocolVersions.end();
  const InitializeResult result{
      .ProtocolVersion = known ? p.ProtocolVersion : kProtocolVersions.front(),
      .Capabilities = json::Value{{"tools", {{"listChanged", true}}}},
      .ServerInfo = {.Name = "ruvelo", .Title = "Ruvelo", .Version = version_},
      .Instructions = instructions_,
  };
  initialized_.store(true);
  return Reply{json::Encode(result)};
}

Reply Server::listTools() const {
  json::Value list = json::Value::array();
  for (const Tool& t : tools_) list.push_back(json::Encode(t));
  return Reply{json::Value{{"tools", std::move(list)}}};
}

Reply Server::callTool(const base::Context& ctx, const json::Document& params) const {
  CallParams p;
  if (base::Error e = json::Decode(params, p)) return Reply::Error(kInvalidParams, e.Message());
  const auto tool = std::find_if(tools_.begin(), tools_.end(), [&](const Tool& t) { return t.Name == p.Name; });
  if (tool == tools_.end()) return Reply::Error(kInvalidParams, "unknown tool " + base::Quote(p.Name));
  const json::Document arguments = p.Arguments.is_null() ? json::Document::object() : p.Arguments;
  ToolResult r;
  if (base::Error e = json::Validate(tool->InputSchema, arguments)) {
    r = ToolResult{.Text = "invalid arguments for " + tool->Name + ": " + e.Message(), .IsError = true};
  } else {
    r = tool->Call(ctx, arguments);
  }
  const CallResult result{.Content = {TextContent{.Text = std::move(r.Text)}},
                          .StructuredContent = std::move(r.Structured),
                          .IsError = r.IsError};
  return Reply{json::Encode(result)};
}

}  // namespace mcp
