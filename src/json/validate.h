// Checks a value received from outside against a schema that Schema<T>
// generated: the types, the required members, and no members the schema
// does not list. It covers exactly what the generator writes ("type" as a
// name or a list, "properties", "required", "additionalProperties",
// "items"), which is what tool arguments are checked against before a
// record is decoded from them.
#pragma once

#include "base/error.h"
#include "json/json.h"

namespace json {

// An error naming the first place where value breaks schema, e.g.
// `"limit": expected integer, got string`; no error when it matches.
base::Error Validate(const Value& schema, const Document& value);

}  // namespace json
