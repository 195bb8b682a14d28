// How large a tool result may be. Agents pay for every character a tool
// returns, and hosts refuse or cut results past a limit of their own, so
// every result fits a budget, text and structured content together. A
// list that would pass it keeps the items that fit and says how many of
// how many it shows and how to get the others; any other result is cut at
// a line boundary with a notice naming where the whole of it is found.
// Nothing is left out without saying so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/mcp/server.h"

namespace mcp {

// The budget unless --max-result-chars says otherwise: well below the
// limit of the hosts that refuse large results.
inline constexpr size_t kDefaultMaxResultChars = 60'000;
// Smaller budgets leave too little room for a useful page.
inline constexpr size_t kMinResultChars = 2'000;

// Characters (bytes of UTF-8) of a result: its text and its structured
// content as JSON.
size_t ResultSize(const ToolResult& r);

// The line that ends the text of a list cut to its first shown items of
// total, which began at offset.
std::string ListNotice(std::string_view tool, size_t shown, size_t total, size_t offset, size_t budget);

// r cut to the budget: its text at a line boundary, followed by a notice
// naming where the whole is found, and its structured content by cutting
// its longest texts at line boundaries and its longest lists at their
// ends, which keeps it valid for its output schema.
ToolResult CutToFit(std::string_view tool, ToolResult r, size_t budget);

}  // namespace mcp
