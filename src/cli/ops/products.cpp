/*
 * Fetches the products and reduces each to its ID, name and a mark for the current one; a failed
 * fetch is passed on.
 */
#include "cli/ops/products.h"

namespace ops {

base::Result<std::vector<ProductSummary>> ListProducts(const base::Context& ctx, const client::Client& c,
                                                       const std::string& current) {
  base::Result<std::vector<client::Product>> products = c.Products(ctx);
  if (!products.ok()) return products.error();
  std::vector<ProductSummary> out;
  out.reserve(products->size());
  for (client::Product& p : *products) {
    // Compared before p.ID is moved away below; an empty setting marks nothing.
    const bool isCurrent = !current.empty() && p.ID == current;
    out.push_back({std::move(p.ID), std::move(p.Name), isCurrent});
  }
  return out;
}

}  // namespace ops
