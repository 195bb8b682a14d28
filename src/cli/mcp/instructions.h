// What the server tells an agent in the initialize and discovery results. Its tool names,
// examples and role rules follow the tool catalogue: change them together.
#pragma once

#include <string_view>

namespace mcp {

extern const std::string_view kInstructions;

}  // namespace mcp
