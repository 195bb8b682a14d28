// JSON results: the value indented by two spaces, then one line feed.
#pragma once

#include "base/io.h"
#include "json/record.h"

namespace output {

base::Error WriteJSONValue(base::Writer& w, const json::Value& v);
// A record (or any field type) v, described by ops.
base::Error WriteJSONOf(base::Writer& w, const void* v, const json::detail::Ops& ops);

template <class T>
base::Error WriteJSON(base::Writer& w, const T& v) {
  if constexpr (std::is_same_v<T, json::Value>) {
    return WriteJSONValue(w, v);
  } else {
    return WriteJSONOf(w, &v, json::detail::opsOf<T>());
  }
}

}  // namespace output
