// What the server tells an agent in the initialize and discovery results.
// Its tool names, examples and role rules follow the tool catalogue:
// change them together.
#pragma once

#include <string>
#include <vector>

namespace mcp {

// The instructions for a server that lacks the absent tools of the
// catalogue: a sentence that names one of them is left out, and so are
// the rules of the write tools unless writes (some write tool is served).
std::string Instructions(const std::vector<std::string>& absent, bool writes);

}  // namespace mcp
