// Re-indents JSON text without re-encoding it: every token (numbers such
// as 1.0 or 1e2, integers of any size, string escapes) is copied exactly
// as written; only the white space between tokens changes.
#pragma once

#include <string>
#include <string_view>

namespace json {

// The text of one valid JSON value, two spaces per level. Empty objects
// and lists stay "{}" and "[]". The caller checks validity first (IsValid).
std::string Indent(std::string_view text);

}  // namespace json
