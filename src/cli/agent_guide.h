// The usage guide for AI coding agents that `agent-guide` prints and
// `init --agents` adds to the repository's agent instructions.
#pragma once

#include <string>

namespace cli {

// The guide, with every tool of the MCP catalogue named by its group.
const std::string& agentGuide();

}  // namespace cli
