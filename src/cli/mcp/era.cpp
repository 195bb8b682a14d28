#include "cli/mcp/era.h"

#include "base/text.h"
#include "json/record_values.h"

namespace mcp {

const std::vector<std::string> kHandshakeVersions = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

namespace {

constexpr std::string_view kVersionKey = "io.modelcontextprotocol/protocolVersion";
constexpr std::string_view kCapabilitiesKey = "io.modelcontextprotocol/clientCapabilities";
// Members of a modern request's "_meta" beside the version.
constexpr std::string_view kModernOnlyKeys[] = {kCapabilitiesKey, "io.modelcontextprotocol/clientInfo",
                                                "io.modelcontextprotocol/logLevel"};

struct UnsupportedVersion {
  std::vector<std::string> Supported;
  std::string Requested;
  static constexpr auto Fields() {
    return json::fields(json::field("supported", &UnsupportedVersion::Supported),
                        json::field("requested", &UnsupportedVersion::Requested));
  }
};

// The request's "_meta" when it is an object, else null.
const json::Document* metaOf(const json::Document& params) {
  const auto meta = params.find("_meta");
  return meta != params.end() && meta->is_object() ? &*meta : nullptr;
}

Reply badMeta(std::string_view key, std::string_view problem) {
  return Reply::Error(kInvalidParams, "\"_meta\" member " + base::Quote(key) + " " + std::string(problem));
}

// Why a modern request cannot be served. The version is looked at first:
// another revision may ask for other members, and the client needs to
// hear which revision to retry with rather than what its request lacks.
std::optional<Reply> refusal(const json::Document& meta) {
  const json::Document& version = meta[std::string(kVersionKey)];
  if (!version.is_string()) return badMeta(kVersionKey, "must be a string");
  if (version != kModernVersion) {
    const std::string& requested = version.get_ref<const std::string&>();
    return Reply::Error(kUnsupportedProtocolVersion, "unsupported protocol version " + base::Quote(requested),
                        json::Encode(UnsupportedVersion{{std::string(kModernVersion)}, requested}));
  }
  const auto capabilities = meta.find(kCapabilitiesKey);
  if (capabilities == meta.end()) return badMeta(kCapabilitiesKey, "is missing");
  if (!capabilities->is_object()) return badMeta(kCapabilitiesKey, "must be an object");
  return std::nullopt;
}

// A modern result: what kind it is first, then its members, the hints for
// keeping it, and who gave it.
json::Value shaped(json::Value result, const std::optional<CacheHints>& cache, const json::Value& meta) {
  json::Value out{{"resultType", "complete"}};
  // Room for every member first: the members' keys are constant, so a
  // growing object copies its members, a whole tool list among them,
  // instead of moving them.
  out.get_ref<json::Value::object_t&>().reserve(result.size() + 4);
  for (auto& member : result.items()) out[member.key()] = std::move(member.value());
  if (cache) out.update(json::Encode(*cache));
  out["_meta"] = meta;
  return out;
}

}  // namespace

Eras::Eras(const Implementation& server, const std::atomic<bool>& handshakeDone)
    : meta_{{"io.modelcontextprotocol/serverInfo", json::Encode(server)}}, handshakeDone_(handshakeDone) {}

Reply Eras::answer(const Method& m, std::string_view method, const base::Context& ctx,
                   const json::Document& params) const {
  const json::Document* meta = metaOf(params);
  if (meta == nullptr || !meta->contains(kVersionKey)) {
    // Only the version makes a request modern. Within a session the
    // handshake opened, the other members of "_meta" are the client's
    // business, whatever their prefix (a log level, the client's name).
    // Before any handshake, modern members without the version most likely
    // come from a modern client that left it out: say what is missing
    // rather than asking for a handshake that client does not know.
    if (meta != nullptr && !handshakeDone_.load()) {
      for (const std::string_view key : kModernOnlyKeys) {
        if (meta->contains(key)) return badMeta(kVersionKey, "is missing");
      }
    }
    return m.legacy ? m.legacy(ctx, params) : MethodNotFound(method);
  }
  if (std::optional<Reply> refused = refusal(*meta)) return std::move(*refused);
  if (!m.modern) return MethodNotFound(method);
  Reply reply = m.modern(ctx, params);
  if (reply.code == 0) reply.result = shaped(std::move(reply.result), m.cache, meta_);
  return reply;
}

RequestHandler Eras::route(std::string method, Method m) const {
  return [this, method = std::move(method), m = std::move(m)](const base::Context& ctx, const json::Document& params) {
    return answer(m, method, ctx, params);
  };
}

}  // namespace mcp
