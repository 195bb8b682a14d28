/*
 * Walks a parsed value and its schema side by side and returns an error for the first mismatch, or
 * an empty one if there is none. Validate starts check with an empty path; check tests the type,
 * then calls itself for array items or object members, and looks for missing required members only
 * once the present ones have passed. The path grows by one step per level and ends up in front of
 * the message.
 */
#include "json/validate.h"

#include <cmath>

#include "base/text.h"
#include "json/record.h"

namespace json {
namespace {

// Whole numbers outside this range cannot be held by a record's integers.
constexpr double kIntegerLimit = 9223372036854775808.0;  // 2^63

bool isWhole(const Document& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  const double d = v.get<double>();
  // The upper bound is exclusive because 2^63 is one more than the largest int64_t, while -2^63
  // still fits. So 5.0 is whole, 1.5 fails on trunc and 1e300 on the range.
  return std::isfinite(d) && std::trunc(d) == d && d >= -kIntegerLimit && d < kIntegerLimit;
}

using detail::jsonType;
using detail::TypeName;

std::string_view typeOf(const Document& v) {
  switch (v.type()) {
    case Document::value_t::null: return TypeName(jsonType::null);
    case Document::value_t::boolean: return TypeName(jsonType::boolean);
    case Document::value_t::string: return TypeName(jsonType::string);
    case Document::value_t::array: return TypeName(jsonType::array);
    case Document::value_t::object: return TypeName(jsonType::object);
    default: return TypeName(isWhole(v) ? jsonType::integer : jsonType::number);
  }
}

// A value has one name in typeOf but may satisfy two types: 5 is called integer there, yet must
// also pass as number.
bool matches(const Document& v, std::string_view type) {
  if (type == TypeName(jsonType::integer)) return isWhole(v);
  if (type == TypeName(jsonType::number)) return v.is_number();
  return typeOf(v) == type;
}

std::string at(const std::string& path) { return path.empty() ? std::string() : path + ": "; }

base::Error check(const Value& schema, const Document& value, const std::string& path) {
  if (const auto type = schema.find("type"); type != schema.end()) {
    bool allowed = false;
    std::string wanted;
    // A single name is wrapped in a list so that one loop serves both forms.
    for (const auto& t : type->is_array() ? *type : Value::array({*type})) {
      allowed = allowed || matches(value, t.get_ref<const std::string&>());
      wanted += (wanted.empty() ? "" : " or ") + t.get<std::string>();
    }
    if (!allowed) return base::New(at(path) + "expected " + wanted + ", got " + std::string(typeOf(value)));
  }
  if (value.is_array()) {
    const auto items = schema.find("items");
    if (items == schema.end()) return {};
    for (size_t i = 0; i < value.size(); ++i) {
      if (base::Error e = check(*items, value[i], path + "[" + std::to_string(i) + "]")) return e;
    }
    return {};
  }
  if (!value.is_object()) return {};
  const Value none = Value::object();
  const auto properties = schema.find("properties");
  const Value& declared = properties != schema.end() ? *properties : none;
  const auto extra = schema.find("additionalProperties");
  for (const auto& [key, member] : value.items()) {
    const std::string memberPath = (path.empty() ? "" : path + ".") + base::Quote(key);
    // A declared schema wins over additionalProperties; without either, the member passes
    // unchecked.
    if (const auto p = declared.find(key); p != declared.end()) {
      if (base::Error e = check(*p, member, memberPath)) return e;
    } else if (extra != schema.end() && extra->is_object()) {
      if (base::Error e = check(*extra, member, memberPath)) return e;
    } else if (extra != schema.end() && *extra == false) {
      return base::New(at(path) + "unknown member " + base::Quote(key));
    }
  }
  if (const auto required = schema.find("required"); required != schema.end()) {
    for (const auto& key : *required) {
      // A member holding null counts as present; its own type check has already judged it.
      if (!value.contains(key.get<std::string>())) {
        return base::New(at(path) + "missing required member " + base::Quote(key.get<std::string>()));
      }
    }
  }
  return {};
}

}  // namespace

base::Error Validate(const Value& schema, const Document& value) { return check(schema, value, ""); }

}  // namespace json
