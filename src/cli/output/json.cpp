/*
 * Serialises the whole value before a single Write call.
 */
#include "cli/output/json.h"

namespace output {

base::Error WriteJSONValue(base::Writer& w, const json::Value& v) { return w.Write(json::Dump(v) + "\n"); }

}  // namespace output
