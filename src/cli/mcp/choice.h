// Which tools of the catalogue a server offers. An agent host puts the
// whole tool list into the model's context on every turn, so a user may
// narrow it to the tools and groups an agent needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cli/mcp/tool.h"

namespace mcp {

// Names are tool names or group names (kGroupNames).
struct ToolChoice {
  std::vector<std::string> only;    // the tools to serve; none named: every tool
  std::vector<std::string> except;  // tools left out of those
  bool readOnly = false;            // leaves out every write tool, whatever the lists say
};

// What a server offers: the chosen tools, in catalogue order, and the
// instructions for them, which name no other tool.
struct Offer {
  std::vector<Tool> tools;
  std::string instructions;
};

// The offer of the tools of all that choice keeps. A name that is neither a
// tool nor a group of all is an error that names the valid ones.
base::Result<Offer> Choose(Catalogue all, const ToolChoice& choice);

// A group with the names of its tools: every tool, and those of them that
// change the product.
struct GroupTools {
  std::string_view group;
  std::vector<std::string> tools, writes;
};

// Every group of the catalogue, in the order of kGroupNames, with its tools
// in catalogue order.
std::vector<GroupTools> Groups();

}  // namespace mcp
