// The two eras of MCP that one server process speaks side by side, told
// apart request by request. A modern request (MCP 2026-07-28) names its
// protocol version and the client's capabilities in its own "_meta" and is
// answered on its own, whatever came before on the pipe; its result says
// what kind of result it is and which server gave it. A legacy request
// (the revisions of the "initialize" handshake) belongs to the session the
// handshake opened, and its answers keep the shape they have always had.
// Handlers see neither: each produces one result, and this layer shapes it
// for the era of the request.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/mcp/protocol.h"
#include "json/record.h"

namespace mcp {

// The revision served per request.
inline constexpr std::string_view kModernVersion = "2026-07-28";
// The revisions served after "initialize", newest first.
extern const std::vector<std::string> kHandshakeVersions;
// The one revision that has JSON-RPC batches: its servers must take them,
// and the revisions after it dropped them.
inline constexpr std::string_view kBatchVersion = "2025-03-26";

// MCP 2026-07-28 reserves -32020 to -32099 for codes of its own: this one
// tells a client which versions to retry with.
inline constexpr int kUnsupportedProtocolVersion = -32022;

// The server's identity, as the initialize result and every modern result
// give it.
struct Implementation {
  std::string Name, Title, Version;
  static constexpr auto Fields() {
    return json::fields(json::field("name", &Implementation::Name), json::field("title", &Implementation::Title),
                        json::field("version", &Implementation::Version));
  }
};

// How long, and across which callers, a modern client may keep a result.
struct CacheHints {
  int64_t TTLMs = 0;
  std::string Scope;  // "public": the same for every user; "private"
  static constexpr auto Fields() {
    return json::fields(json::field("ttlMs", &CacheHints::TTLMs), json::field("cacheScope", &CacheHints::Scope));
  }
};

// A method as each era has it; an era without a handler lacks the method.
struct Method {
  RequestHandler legacy, modern;
  std::optional<CacheHints> cache;  // on modern results a client may keep
};

class Eras {
 public:
  // handshakeDone tells whether "initialize" has opened a session; it
  // must outlive this object.
  Eras(const Implementation& server, const std::atomic<bool>& handshakeDone);

  // Answers a request for method in the era it names. A modern request is
  // refused when its "_meta" lacks what every modern request carries or
  // names a version other than the modern one. A request whose "_meta"
  // carries modern members but no version is legacy once a handshake has
  // opened a session, and refused before.
  Reply answer(const Method& m, std::string_view method, const base::Context& ctx,
               const json::Document& params) const;

  // answer for one method, as the protocol layer takes a handler.
  RequestHandler route(std::string method, Method m) const;

 private:
  json::Value meta_;  // what every modern result carries in "_meta"
  const std::atomic<bool>& handshakeDone_;
};

}  // namespace mcp
