// The product list.
#pragma once

#include <vector>

#include "base/io.h"
#include "cli/ops/products.h"
#include "cli/output/format.h"

namespace render {

// ID and name of each product, the configured one flagged "current".
base::Error Products(base::Writer& w, output::Format f, const std::vector<ops::ProductSummary>& list);

}  // namespace render
