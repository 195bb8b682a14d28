// Checks that the JSON a command prints has the shape its view record
// declares, as the record's JSON Schema (the one MCP output schemas are
// derived from) states it: every key declared, keys in declaration order,
// every required key present, values of the declared types. Views write
// lists as [] and leave absent records out, so null never passes.
#pragma once

#include <string>
#include <string_view>

#include "json/json.h"
#include "json/record_values.h"

namespace testing_support {

// Where and how value differs from schema; empty when it matches.
std::string ShapeMismatch(const json::Value& schema, const json::Value& value);

// The same for the JSON text a command printed.
std::string ShapeMismatchText(const json::Value& schema, std::string_view text);

// Against the schema of T: a view record, or a std::vector of them for
// list commands.
template <class T>
std::string ShapeMismatch(std::string_view text) {
  return ShapeMismatchText(json::Schema<T>(false), text);
}

}  // namespace testing_support
