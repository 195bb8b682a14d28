// Who is asking, and what they may see and do: bearer tokens, product
// membership and the token's restrictions.
#pragma once

#include <string_view>

#include "base/result.h"
#include "mock/call.h"

namespace mock {

// The identity of the Authorization header's bearer token; 401 when the
// header is missing, is not a bearer token, or names an unknown or
// revoked token.
base::Result<Identity> Authenticate(const Model& m, std::string_view authorization);

// Whether the product is visible: the user is a member and the token is
// not limited to other products.
bool CanSee(const Identity& who, const ProductModel& p);

// The user's role in the product, capped by the token's role cap.
Role RoleIn(const Identity& who, const ProductModel& p);

}  // namespace mock
