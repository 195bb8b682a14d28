// Re-indents JSON text without re-encoding it: every token (numbers such
// as 1.0 or 1e2, integers of any size, string escapes) is copied exactly
// as written; only the white space between tokens changes.
#pragma once

#include <string_view>

#include "base/io.h"

namespace json {

// Writes the text of one valid JSON value, two spaces per level, in
// pieces as it goes, so memory stays small however wide the indentation
// makes the output. Empty objects and lists stay "{}" and "[]". The caller
// checks the value first (Check), which also bounds its depth and so the
// width of a line.
base::Error WriteIndented(base::Writer& w, std::string_view text);

}  // namespace json
