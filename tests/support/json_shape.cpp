/*
 * Walks a JSON value and its schema side by side and describes the first difference found, or
 * returns an empty string. Each step checks the type first, then descends into array items or
 * object members, extending a path such as "$.items[2].id" that starts the message. Member order
 * is part of the check, so text is parsed into a value type that keeps it.
 */
#include "support/json_shape.h"

#include <vector>

namespace testing_support {
namespace {

std::string typeName(const json::Value& v) {
  // The integer test must come before the general number test, which holds for integers too.
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "boolean";
  if (v.is_number_integer()) return "integer";
  if (v.is_number()) return "number";
  if (v.is_string()) return "string";
  if (v.is_array()) return "array";
  return "object";
}

// Accepts the schema's type given as one name or as a list. Null is refused even where it is
// listed: ["string", "null"] lets a string pass but not null. An integer also satisfies "number",
// though a fraction does not satisfy "integer".
bool typeAllowed(const json::Value& schema, const std::string& type) {
  const auto it = schema.find("type");
  if (it == schema.end()) return type != "null";  // any value
  std::vector<std::string> allowed;
  if (it->is_string()) {
    allowed.push_back(it->get<std::string>());
  } else {
    for (const auto& t : *it) allowed.push_back(t.get<std::string>());
  }
  for (const std::string& a : allowed) {
    if (a == "null") continue;
    if (a == type || (a == "number" && type == "integer")) return true;
  }
  return false;
}

std::string differs(const json::Value& schema, const json::Value& value, const std::string& path) {
  const std::string type = typeName(value);
  if (!typeAllowed(schema, type))
    return path + ": " + type + " where the schema says " + schema.value("type", json::Value()).dump();
  if (type == "array") {
    for (size_t i = 0; i < value.size(); ++i) {
      if (std::string m = differs(schema["items"], value[i], path + "[" + std::to_string(i) + "]"); !m.empty())
        return m;
    }
    return "";
  }
  if (type != "object") return "";
  const json::Value properties = schema.value("properties", json::Value::object());
  const json::Value extra = schema.value("additionalProperties", json::Value(true));
  // Declared keys in schema order; a key's index here is its rank.
  std::vector<std::string> order;
  for (const auto& [key, _] : properties.items()) order.push_back(key);
  size_t last = 0;
  for (const auto& [key, member] : value.items()) {
    const std::string at = path + "." + key;
    if (properties.contains(key)) {
      size_t index = 0;
      while (order[index] != key) ++index;
      // Keys may be left out but must not go backwards. With a, b, c declared, the members a, c
      // pass; c, a fail, since c sets last to 2 and a has index 0. Undeclared keys leave last as
      // it was.
      if (index < last) return at + ": out of declaration order";
      last = index;
      if (std::string m = differs(properties[key], member, at); !m.empty()) return m;
    } else if (extra.is_object()) {
      // Undeclared members are checked against additionalProperties when that is a schema, refused
      // when it is false and otherwise ignored.
      if (std::string m = differs(extra, member, at); !m.empty()) return m;
    } else if (extra == false) {
      return at + ": not a declared key";
    }
  }
  for (const auto& key : schema.value("required", json::Value::array())) {
    if (!value.contains(key.get<std::string>())) return path + ": required key " + key.dump() + " missing";
  }
  return "";
}

}  // namespace

std::string ShapeMismatch(const json::Value& schema, const json::Value& value) { return differs(schema, value, "$"); }

std::string ShapeMismatchText(const json::Value& schema, std::string_view text) {
  // Parsed keeping member order, which is what is checked.
  const json::Value value = json::Value::parse(text, nullptr, false);
  // Parsing is told not to throw, so bad text shows up here as a discarded value.
  if (value.is_discarded()) return "not one JSON value: " + std::string(text);
  return ShapeMismatch(schema, value);
}

}  // namespace testing_support
