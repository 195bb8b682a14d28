#include "cli/output/json.h"

#include "json/record_values.h"

namespace output {

base::Error WriteJSONValue(base::Writer& w, const json::Value& v) { return w.Write(json::Dump(v) + "\n"); }

base::Error WriteJSONOf(base::Writer& w, const void* v, const json::detail::Ops& ops) {
  return WriteJSONValue(w, json::detail::Encode(v, ops));
}

}  // namespace output
