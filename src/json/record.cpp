/*
 * Builds the decoding error texts, in which an empty path means the whole input and reads as
 * "value", and another path is quoted as a field.
 */
#include "json/record.h"

namespace json::detail {

namespace {

std::string_view typeName(const Document& j) {
  switch (j.type()) {
    case Document::value_t::null: return "null";
    case Document::value_t::boolean: return "boolean";
    case Document::value_t::string: return "string";
    case Document::value_t::array: return "array";
    case Document::value_t::object: return "object";
    // The signed, unsigned and floating types all land here, so 1.5 for an integer field reads
    // "cannot decode number into" that field.
    default: return "number";
  }
}

std::string where(std::string_view path) {
  return path.empty() ? std::string("value") : "field \"" + std::string(path) + "\"";
}

}  // namespace

base::Error typeMismatchOf(std::string_view got, std::string_view path, std::string_view want) {
  return base::New("cannot decode " + std::string(got) + " into " + where(path) + " of type " + std::string(want));
}

base::Error typeMismatch(const Document& j, std::string_view path, std::string_view want) {
  return typeMismatchOf(typeName(j), path, want);
}

base::Error outOfRange(std::string_view path) {
  return base::New("number out of range for " + where(path));
}

}  // namespace json::detail
