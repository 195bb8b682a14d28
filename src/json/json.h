// JSON text: parsing, and the writer whose output users and scripts rely
// on (two-space indentation or compact, members in the order given, "<",
// ">" and "&" as they are, integers exact to 64 bits, text that is not
// valid UTF-8 replaced by U+FFFD).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"
#include "json/value_fwd.h"

namespace json {

// Indented with two spaces per level, or compact; no trailing line feed.
std::string Dump(const Value& v, bool indent = true);
std::string Dump(const Document& v, bool indent = true);

// Appends text as a JSON string exactly as Dump writes it: quoted, with the
// same escapes, and each maximal run of bytes that cannot begin or continue
// valid UTF-8 replaced by one U+FFFD.
void AppendString(std::string& out, std::string_view text);

// The deepest nesting of arrays and objects that Parse accepts.
inline constexpr size_t kMaxDepth = 10000;

// Parses one JSON text from anywhere outside; an error names what is wrong
// and where. Bytes that are not UTF-8 inside strings read as U+FFFD.
base::Result<Document> Parse(std::string_view text);

// Whether text is one valid JSON value (surrounding white space allowed).
bool IsValid(std::string_view text);

// The cause of every refusal of a text nested deeper than kMaxDepth, so a
// caller can tell it from text that is not JSON; compare by identity (Is).
const base::Error& ErrTooDeep();

// No error when text is one JSON value (surrounding white space allowed)
// nested at most kMaxDepth deep; otherwise what is wrong, as Parse says it.
base::Error Check(std::string_view text);

}  // namespace json
