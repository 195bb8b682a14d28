// The products a user can see on a server: the one operation that needs no
// product, so it stands beside the session rather than in it.
#pragma once

#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "client/client.h"
#include "json/record.h"

namespace ops {

// Current marks the product that the settings name.
struct ProductSummary {
  std::string ID;
  std::string Name;
  bool Current = false;

  static constexpr auto Fields() {
    return json::fields(json::field("id", &ProductSummary::ID), json::field("name", &ProductSummary::Name),
                        json::field("current", &ProductSummary::Current));
  }
};

// The products in the service's order.
base::Result<std::vector<ProductSummary>> ListProducts(const base::Context& ctx, const client::Client& c,
                                                       const std::string& current);

}  // namespace ops
