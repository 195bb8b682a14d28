/*
 * Builds JSON-RPC lines for an MCP server, writes them to the child process and reads its answers
 * one line at a time. A request takes a fresh id, is sent, and the very next line must be its
 * answer, so exchanges run strictly in turn.
 */
#include "support/mcp_session.h"

#include <gtest/gtest.h>

namespace testing_support {

json::Value McpSession::next() {
  const std::optional<std::string> line = child_.readLine();
  if (!line) return nullptr;
  // Parsed keeping member order, which results must keep.
  json::Value message = json::Value::parse(*line, nullptr, false);
  // Text that is not JSON fails the test but does not stop it; the discarded value is still
  // returned.
  EXPECT_FALSE(message.is_discarded()) << *line;
  return message;
}

json::Value ModernMeta() {
  return {{"io.modelcontextprotocol/protocolVersion", "2026-07-28"},
          {"io.modelcontextprotocol/clientInfo", {{"name", "test"}, {"version", "1"}}},
          {"io.modelcontextprotocol/clientCapabilities", json::Value::object()}};
}

std::string RequestLine(int id, const std::string& method, json::Value params, McpSession::Era era) {
  if (era == McpSession::Era::modern) {
    const json::Value defaults = ModernMeta();
    json::Value& meta = params["_meta"];
    for (const auto& [key, value] : defaults.items()) {
      // Fills in only what the caller left out: a test that sets its own protocolVersion keeps it
      // and still gets the client's info and capabilities. params is a copy, so the caller's value
      // stays unchanged.
      if (!meta.contains(key)) meta[key] = value;
    }
  }
  return json::Dump(json::Value{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}},
                    false);
}

json::Value McpSession::request(const std::string& method, const json::Value& params, Era era) {
  const int id = nextID();
  send(RequestLine(id, method, params, era));
  json::Value answer = next();
  // The object test comes first so that a null answer, when no line came, is never searched for an
  // id. The child's standard error is added to show why.
  EXPECT_TRUE(answer.is_object() && answer["id"] == id) << method << ": " << answer.dump() << "\n" << child_.err();
  return answer;
}

json::Value McpSession::initialize(const std::string& version) {
  json::Value answer = request("initialize",
                               {{"protocolVersion", version},
                                {"capabilities", json::Value::object()},
                                {"clientInfo", {{"name", "test"}, {"version", "1"}}}},
                               Era::legacy);
  // A notification has no id and gets no response, so nothing is read after it.
  send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  return answer;
}

json::Value McpSession::call(const std::string& tool, const json::Value& arguments) {
  // An answer that carries an error instead of a result gives null here.
  return request("tools/call", {{"name", tool}, {"arguments", arguments}})["result"];
}

std::string CallLine(int id, const std::string& tool, const json::Value& arguments, McpSession::Era era) {
  return RequestLine(id, "tools/call", {{"name", tool}, {"arguments", arguments}}, era);
}

}  // namespace testing_support
