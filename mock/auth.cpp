/*
 * Turns an Authorization header into a user and token from the model, then derives from that pair
 * which products are visible and with what role. RoleIn starts with CanSee, so a product that is
 * hidden from the caller also gives no role. The identity holds a pointer to a token inside the
 * model, so it is usable only as long as that token stays in place.
 */
#include "mock/auth.h"

#include <algorithm>

#include "base/text.h"

namespace mock {

base::Result<Identity> Authenticate(const Model& m, std::string_view authorization) {
  authorization = base::TrimSpace(authorization);
  if (authorization.empty()) {
    return Unauthorized("authentication required: send a personal access token as \"Authorization: Bearer <token>\"");
  }
  // "Bearer abc" splits at index 6; the scheme's case does not matter, and further spaces before
  // the token are trimmed below.
  const size_t space = authorization.find(' ');
  if (space == std::string_view::npos || !base::EqualFold(authorization.substr(0, space), "bearer")) {
    return Unauthorized("only bearer tokens are accepted");
  }
  const std::string_view value = base::TrimSpace(authorization.substr(space + 1));
  for (const Token& t : m.Tokens) {
    if (t.Value != value) continue;
    if (t.Revoked) return Unauthorized("the token has been revoked");
    return Identity{.user = FindUser(m, t.UserID), .token = &t};
  }
  return Unauthorized("invalid or expired token");
}

bool CanSee(const Identity& who, const ProductModel& p) {
  if (who.user == nullptr || FindMember(p, who.user->ID) == nullptr) return false;
  // A restriction without a product list leaves all of the user's products visible, while a list
  // that is present but empty hides them all.
  if (who.token == nullptr || !who.token->Restriction || !who.token->Restriction->Products) return true;
  const auto& allowed = *who.token->Restriction->Products;
  return std::find(allowed.begin(), allowed.end(), p.Product.ID) != allowed.end();
}

Role RoleIn(const Identity& who, const ProductModel& p) {
  if (!CanSee(who, p)) return Role::None;
  // CanSee has already established that the user and the membership exist, so both can be
  // dereferenced here.
  Role role = ParseRole(FindMember(p, who.user->ID)->Role);
  if (who.token != nullptr && who.token->Restriction && !who.token->Restriction->RoleCap.empty()) {
    // The cap can only lower the role: an owner under a viewer cap acts as a viewer, and a viewer
    // under an owner cap stays one. This relies on Role's values rising with the rights they give.
    role = std::min(role, ParseRole(who.token->Restriction->RoleCap));
  }
  return role;
}

}  // namespace mock
