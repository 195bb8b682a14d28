// The usage guide for AI coding agents that `agent-guide` prints and
// `init --agents` adds to the repository's agent instructions.
#pragma once

#include <string_view>

namespace cli {

extern const std::string_view kAgentGuide;

}  // namespace cli
