// JSON results: the value indented by two spaces, then one line feed.
#pragma once

#include "base/io.h"
#include "json/record.h"

namespace output {

base::Error WriteJSONValue(base::Writer& w, const json::Value& v);

template <class T>
base::Error WriteJSON(base::Writer& w, const T& v) {
  if constexpr (std::is_same_v<T, json::Value>) {
    return WriteJSONValue(w, v);
  } else {
    return WriteJSONValue(w, json::Encode(v));
  }
}

}  // namespace output
