// Records to and from JSON values, and their JSON Schema (see
// json/record.h for how a record lists its fields).
#pragma once

#include <string_view>

#include "base/error.h"
#include "json/json.h"
#include "json/record.h"

namespace json {

namespace detail {

Value Encode(const void* v, const Ops& ops);
base::Error Decode(const Document& j, void* out, const Ops& ops, std::string_view path);
Value Schema(const Ops& ops, bool descriptions);

}  // namespace detail

template <class T>
Value Encode(const T& v) {
  return detail::Encode(&v, detail::opsOf<T>());
}

// Decodes j into out. Keys that the record does not list are ignored; a
// listed key that is missing, or null for a text, number or switch,
// leaves the field as it was. path names the value in error messages.
template <class T>
base::Error Decode(const Document& j, T& out, std::string_view path = {}) {
  return detail::Decode(j, &out, detail::opsOf<T>(), path);
}

// The JSON Schema of T. A record is an object whose properties are its
// fields in declaration order; fields not marked omit-when-empty are
// required; other properties are not allowed. Lists and optional values
// may also be null. Field descriptions are included when asked for
// (tool inputs), and left out otherwise (tool outputs).
template <class T>
Value Schema(bool descriptions) {
  return detail::Schema(detail::opsOf<T>(), descriptions);
}

}  // namespace json
