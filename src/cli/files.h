// Files the commands write for the user: exported specifications and
// document contents.
#pragma once

#include <string>
#include <string_view>

#include "base/context.h"
#include "base/error.h"

namespace cli {

// Replaces path whole or not at all, with permissions 0644: the content
// goes to a temporary file beside it (".<name>.<random>"), which is then
// renamed over it. The directory must exist. Failures read
// "write <path>: <reason>" and leave no temporary file behind. Once ctx is
// done (an interrupt), path is left as it was.
base::Error writeFileAtomic(const base::Context& ctx, const std::string& path, std::string_view content);

}  // namespace cli
