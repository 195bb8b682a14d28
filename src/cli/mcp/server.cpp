#include "cli/mcp/server.h"

#include <algorithm>

#include "base/text.h"
#include "json/record_values.h"
#include "json/validate.h"

namespace mcp {
namespace {

struct InitializeParams {
  std::string ProtocolVersion;
  static constexpr auto Fields() {
    return json::fields(json::field("protocolVersion", &InitializeParams::ProtocolVersion));
  }
};

struct InitializeResult {
  std::string ProtocolVersion;
  json::Value Capabilities;
  Implementation ServerInfo;
  std::string Instructions;
  static constexpr auto Fields() {
    return json::fields(json::field("protocolVersion", &InitializeResult::ProtocolVersion),
                        json::field("capabilities", &InitializeResult::Capabilities),
                        json::field("serverInfo", &InitializeResult::ServerInfo),
                        json::field("instructions", &InitializeResult::Instructions));
  }
};

struct DiscoverResult {
  std::vector<std::string> SupportedVersions;
  json::Value Capabilities;
  std::string Instructions;
  static constexpr auto Fields() {
    return json::fields(json::field("supportedVersions", &DiscoverResult::SupportedVersions),
                        json::field("capabilities", &DiscoverResult::Capabilities),
                        json::field("instructions", &DiscoverResult::Instructions));
  }
};

// What the server is and which tools it has depend only on how the process
// was started (its version and --read-only), never on the user or on
// earlier requests: any caller may share them, for as long as the process
// runs. A client that keeps them past that could miss an upgrade that
// changed the tools, so a day bounds it.
const CacheHints kFixedForTheProcess{.TTLMs = 24 * 60 * 60 * 1000, .Scope = "public"};

struct CallParams {
  std::string Name;
  json::Document Arguments;
  static constexpr auto Fields() {
    return json::fields(json::field("name", &CallParams::Name), json::field("arguments", &CallParams::Arguments));
  }
};

struct TextContent {
  std::string Type = "text";
  std::string Text;
  static constexpr auto Fields() {
    return json::fields(json::field("type", &TextContent::Type), json::field("text", &TextContent::Text));
  }
};

struct CallResult {
  std::vector<TextContent> Content;
  json::Value StructuredContent;
  bool IsError = false;
  static constexpr auto Fields() {
    return json::fields(json::field("content", &CallResult::Content),
                        json::field("structuredContent", &CallResult::StructuredContent, json::omitempty),
                        json::field("isError", &CallResult::IsError, json::omitempty));
  }
};

}  // namespace

Server::Server(std::string version, std::string instructions, std::function<void(std::string)> send)
    : instructions_(std::move(instructions)),
      identity_{.Name = "ruvelo", .Title = "Ruvelo", .Version = std::move(version)},
      eras_(identity_, initialized_),
      protocol_(std::move(send)) {
  const RequestHandler list = [this](const base::Context&, const json::Document&) { return listTools(); };
  const RequestHandler call = [this](const base::Context& ctx, const json::Document& params) {
    return callTool(ctx, params);
  };
  const RequestHandler empty = [](const base::Context&, const json::Document&) { return Reply{json::Value::object()}; };
  serve("initialize",
        {.legacy = [this](const base::Context&, const json::Document& params) { return initialize(params); }}, false);
  // MCP 2026-07-28 has no ping: a stateless server has no session to check.
  serve("ping", {.legacy = empty}, false);
  serve("server/discover",
        {.modern = [this](const base::Context&, const json::Document&) { return discover(); },
         .cache = kFixedForTheProcess},
        false);
  serve("tools/list", {.legacy = afterHandshake(list), .modern = list, .cache = kFixedForTheProcess}, false);
  serve("tools/call", {.legacy = afterHandshake(call), .modern = call}, true);
  // The tool list never changes while the process runs, so a stream opened
  // for its changes stays silent: it is opened all the same, as every
  // modern server must, but the capabilities do not offer it.
  protocol_.onSubscription("subscriptions/listen", eras_.route("subscriptions/listen", {.modern = empty}));
  protocol_.onOtherRequest([this](const base::Context& ctx, std::string_view method, const json::Document& params) {
    return eras_.answer(Method{}, method, ctx, params);
  });
  protocol_.onNotification("notifications/initialized", [](const json::Document&) {});
  protocol_.refuseInBatches("initialize");
}

void Server::serve(const std::string& method, Method m, bool concurrent) {
  protocol_.onRequest(method, eras_.route(method, std::move(m)), concurrent);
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
  // decides whether it can go on. So a client asking for the modern
  // revision, which has no handshake, is offered the newest one that has.
  const bool known = std::find(kHandshakeVersions.begin(), kHandshakeVersions.end(), p.ProtocolVersion) !=
                     kHandshakeVersions.end();
  const InitializeResult result{
      .ProtocolVersion = known ? p.ProtocolVersion : kHandshakeVersions.front(),
      .Capabilities = json::Value{{"tools", {{"listChanged", true}}}},
      .ServerInfo = identity_,
      .Instructions = instructions_,
  };
  protocol_.acceptBatches(result.ProtocolVersion == kBatchVersion);
  initialized_.store(true);
  return Reply{json::Encode(result)};
}

Reply Server::discover() const {
  const DiscoverResult result{
      .SupportedVersions = {std::string(kModernVersion)},
      .Capabilities = json::Value{{"tools", json::Value::object()}},
      .Instructions = instructions_,
  };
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
