// The names of JSON values, without the JSON library's definitions: for
// headers that only pass values along, so that every file including them
// does not compile the whole library.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace json {

// Values built for output keep their members in insertion order.
using Value = nlohmann::ordered_json;
// Values parsed from input; member order does not matter there.
using Document = nlohmann::json;

}  // namespace json
