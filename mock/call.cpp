/*
 * Reads query values, gates actions by token scope and role, and vets a JSON body before it is
 * turned into a typed value. Handlers that change data call require and stop at the error it
 * returns. The decode template runs checkJSONBody first and json::Decode after it; an empty
 * base::Error means carry on.
 */
#include "mock/call.h"

#include <algorithm>

#include "base/text.h"
#include "json/json.h"

namespace mock {

std::string Call::q(std::string_view key) const {
  const auto it = query.find(std::string(key));
  return it == query.end() ? std::string() : it->second;
}

bool Call::flag(std::string_view key) const {
  const std::string v = q(key);
  return v == "true" || v == "1";
}

// Scopes are tested before the role, so an owner whose restricted token lists only "read" is still
// refused. A token without a Restriction skips that test.
base::Error Call::require(Role need, std::string_view action) const {
  // What a viewer may do changes nothing (a dry run), so read scopes suffice.
  if (need > Role::Viewer && who.token != nullptr && who.token->Restriction) {
    const auto& scopes = who.token->Restriction->Scopes;
    if (std::find(scopes.begin(), scopes.end(), "write") == scopes.end()) {
      return Forbidden("the token's scopes do not allow writes (" + std::string(action) + ")");
    }
  }
  if (role >= need) return {};
  return Forbidden(std::string(action) + " needs the " + std::string(RoleName(need)) +
                   " role in this product; yours is " + std::string(RoleName(role)));
}

base::Error checkJSONBody(const Call& c, json::Document& doc) {
  if (base::TrimSpace(c.body).empty()) return BadRequest("the request needs a JSON body");
  // Parameters after ";" are dropped and case is ignored, so "Application/JSON; charset=utf-8"
  // passes. Without a ";", find gives npos and substr keeps the whole value.
  const std::string type = base::ToLower(c.contentType.substr(0, c.contentType.find(';')));
  if (base::TrimSpace(type) != "application/json") {
    return base::Make<Failure>(415, "unsupported_media_type", "send the request body as application/json");
  }
  base::Result<json::Document> parsed = json::Parse(c.body);
  if (!parsed.ok()) return BadRequest("invalid request body: " + parsed.error().Message());
  if (!parsed->is_object()) return BadRequest("invalid request body: want a JSON object");
  doc = std::move(*parsed);
  return {};
}

}  // namespace mock
