// What a shell offers for an operand that names something of the product:
// the identifiers of requirements, defects, constraints and documents, and
// status names. Each source costs one request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/ops/session.h"

namespace ops {

// The names of the sources, in table order.
std::vector<std::string_view> CompletionSources();

// The words of one source; an unknown source has none.
base::Result<std::vector<std::string>> CompletionWords(Ctx ctx, Session& s, std::string_view source);

}  // namespace ops
