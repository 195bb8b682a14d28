// Records declared once. A record type lists its fields in a static
// Fields() function; that one list drives its JSON encoding (members in
// declaration order, omitted when empty where marked), its decoding
// (unknown keys ignored, missing keys leave the field as it is) and its
// JSON Schema for MCP tools.
//
//   struct Ref {
//     std::string ID, Identifier, Title;
//     static constexpr auto Fields() {
//       return std::tuple{json::field("id", &Ref::ID),
//                         json::field("identifier", &Ref::Identifier, json::omitempty),
//                         json::field("title", &Ref::Title)};
//     }
//   };
//
// Field types: std::string, bool, integers (64-bit in JSON), double,
// std::vector (always written as a list, [] when empty), std::optional
// (null or left out when absent; present-and-empty is written, which is
// how patch records send a cleared field), std::map with text keys
// (written in sorted key order), json::Value (any JSON), and records. A
// record that extends another lists the base's fields first with
// std::tuple_cat, which flattens them into the same JSON object.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "json/json.h"

namespace json {

inline constexpr unsigned omitempty = 1;

template <class C, class M>
struct Field {
  std::string_view key;
  M C::*member;
  unsigned flags;
  std::string_view description;
};

template <class C, class M>
constexpr Field<C, M> field(std::string_view key, M C::*member, unsigned flags = 0,
                            std::string_view description = {}) {
  return {key, member, flags, description};
}

template <class C, class M>
constexpr Field<C, M> field(std::string_view key, M C::*member, std::string_view description) {
  return {key, member, 0, description};
}

template <class T>
concept Record = requires { T::Fields(); };

template <Record T, class F>
void ForEachField(F&& f) {
  std::apply([&](const auto&... fields) { (f(fields), ...); }, T::Fields());
}

namespace detail {

template <class T>
struct isVector : std::false_type {};
template <class T, class A>
struct isVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct isOptional : std::false_type {};
template <class T>
struct isOptional<std::optional<T>> : std::true_type {};

template <class T>
struct isTextMap : std::false_type {};
template <class V, class C, class A>
struct isTextMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
inline constexpr bool isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
inline constexpr bool isJSON = std::is_same_v<T, Value> || std::is_same_v<T, Document>;

// got names the JSON type of the value: "string", "number", "object"...
base::Error typeMismatchOf(std::string_view got, std::string_view path, std::string_view want);
base::Error typeMismatch(const Document& j, std::string_view path, std::string_view want);
base::Error outOfRange(std::string_view path);

// Whether a value of the input fits where it goes.
enum class fit : uint8_t { ok, mismatch, outOfRange };

// An integer of the input into an integer field.
template <class T>
fit SetInteger(T& out, int64_t i) {
  if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
    return fit::outOfRange;
  }
  out = static_cast<T>(i);
  return fit::ok;
}

template <class T>
fit SetInteger(T& out, uint64_t u) {
  if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return fit::outOfRange;
  out = static_cast<T>(u);
  return fit::ok;
}

// A number written with a fraction or exponent fits when it is whole.
template <class T>
fit SetInteger(T& out, double d) {
  // Range first: converting a double that does not fit is undefined.
  if (!(d >= -0x1p63 && d < 0x1p63)) return fit::outOfRange;
  const auto i = static_cast<int64_t>(d);
  if (d != static_cast<double>(i)) return fit::mismatch;
  return SetInteger(out, i);
}

inline std::string memberPath(std::string_view path, std::string_view key) {
  std::string out(path);
  if (!out.empty()) out += '.';
  out.append(key);
  return out;
}

}  // namespace detail

// Whether a value counts as empty for omit-when-empty: the empty text,
// zero, false, an empty list or map, an absent optional, a null JSON
// value. A record is never empty.
template <class T>
bool IsEmpty(const T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    return v.empty();
  } else if constexpr (std::is_same_v<T, bool>) {
    return !v;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return v == 0;
  } else if constexpr (detail::isVector<T>::value || detail::isTextMap<T>::value) {
    return v.empty();
  } else if constexpr (detail::isOptional<T>::value) {
    return !v.has_value();
  } else if constexpr (detail::isJSON<T>) {
    return v.is_null();
  } else {
    static_assert(Record<T>, "unsupported field type");
    return false;
  }
}

template <class T>
Value Encode(const T& v) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
    return Value(v);
  } else if constexpr (detail::isInteger<T>) {
    return Value(static_cast<int64_t>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    return Value(static_cast<double>(v));
  } else if constexpr (detail::isVector<T>::value) {
    Value out = Value::array();
    for (const auto& item : v) out.push_back(Encode(item));
    return out;
  } else if constexpr (detail::isOptional<T>::value) {
    return v ? Encode(*v) : Value(nullptr);
  } else if constexpr (detail::isTextMap<T>::value) {
    Value out = Value::object();
    for (const auto& [key, item] : v) out[key] = Encode(item);
    return out;
  } else if constexpr (std::is_same_v<T, Value>) {
    return v;
  } else if constexpr (std::is_same_v<T, Document>) {
    return Value(v);
  } else {
    static_assert(Record<T>, "unsupported field type");
    Value out = Value::object();
    ForEachField<T>([&](const auto& f) {
      const auto& member = v.*(f.member);
      if ((f.flags & omitempty) && IsEmpty(member)) return;
      out[std::string(f.key)] = Encode(member);
    });
    return out;
  }
}

// Appends the compact JSON text of v to out: byte for byte what
// Dump(Encode(v), false) gives, written in one pass without building the
// value first, so that a large request (a test run of many thousand
// results) is not held as a tree besides its text.
template <class T>
void EncodeTo(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    AppendString(out, v);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (detail::isInteger<T>) {
    out += std::to_string(static_cast<int64_t>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    out += Dump(Value(static_cast<double>(v)), false);
  } else if constexpr (detail::isVector<T>::value) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i > 0) out += ',';
      EncodeTo(out, v[i]);
    }
    out += ']';
  } else if constexpr (detail::isOptional<T>::value) {
    if (v) {
      EncodeTo(out, *v);
    } else {
      out += "null";
    }
  } else if constexpr (detail::isTextMap<T>::value) {
    out += '{';
    const size_t open = out.size();
    for (const auto& [key, item] : v) {
      if (out.size() != open) out += ',';
      AppendString(out, key);
      out += ':';
      EncodeTo(out, item);
    }
    out += '}';
  } else if constexpr (detail::isJSON<T>) {
    out += Dump(v, false);
  } else {
    static_assert(Record<T>, "unsupported field type");
    out += '{';
    const size_t open = out.size();
    ForEachField<T>([&](const auto& f) {
      const auto& member = v.*(f.member);
      if ((f.flags & omitempty) && IsEmpty(member)) return;
      if (out.size() != open) out += ',';
      AppendString(out, f.key);
      out += ':';
      EncodeTo(out, member);
    });
    out += '}';
  }
}

template <class T>
std::string EncodeText(const T& v) {
  std::string out;
  EncodeTo(out, v);
  return out;
}

// Decodes j into out. Keys that the record does not list are ignored; a
// listed key that is missing, or null for a text, number or switch,
// leaves the field as it was. path names the value in error messages.
template <class T>
base::Error Decode(const Document& j, T& out, std::string_view path = {}) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_null()) return {};
    if (!j.is_string()) return detail::typeMismatch(j, path, "string");
    out = j.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (j.is_null()) return {};
    if (!j.is_boolean()) return detail::typeMismatch(j, path, "boolean");
    out = j.get<bool>();
  } else if constexpr (detail::isInteger<T>) {
    if (j.is_null()) return {};
    detail::fit f = detail::fit::mismatch;
    if (j.is_number_unsigned()) {
      f = detail::SetInteger(out, j.get<uint64_t>());
    } else if (j.is_number_integer()) {
      f = detail::SetInteger(out, j.get<int64_t>());
    } else if (j.is_number_float()) {
      f = detail::SetInteger(out, j.get<double>());
    }
    if (f == detail::fit::outOfRange) return detail::outOfRange(path);
    if (f == detail::fit::mismatch) return detail::typeMismatch(j, path, "integer");
  } else if constexpr (std::is_floating_point_v<T>) {
    if (j.is_null()) return {};
    if (!j.is_number()) return detail::typeMismatch(j, path, "number");
    out = j.get<double>();
  } else if constexpr (detail::isVector<T>::value) {
    out.clear();
    if (j.is_null()) return {};
    if (!j.is_array()) return detail::typeMismatch(j, path, "array");
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (base::Error e = Decode(j[i], out[i], std::string(path) + "[" + std::to_string(i) + "]")) return e;
    }
  } else if constexpr (detail::isOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return {};
    }
    out.emplace();
    return Decode(j, *out, path);
  } else if constexpr (detail::isTextMap<T>::value) {
    out.clear();
    if (j.is_null()) return {};
    if (!j.is_object()) return detail::typeMismatch(j, path, "object");
    for (const auto& [key, item] : j.items()) {
      if (base::Error e = Decode(item, out[key], detail::memberPath(path, key))) return e;
    }
  } else if constexpr (std::is_same_v<T, Value>) {
    out = Value(j);
  } else if constexpr (std::is_same_v<T, Document>) {
    out = j;
  } else {
    static_assert(Record<T>, "unsupported field type");
    if (j.is_null()) return {};
    if (!j.is_object()) return detail::typeMismatch(j, path, "object");
    base::Error err;
    ForEachField<T>([&](const auto& f) {
      if (err) return;
      const auto it = j.find(std::string(f.key));
      if (it == j.end()) return;
      err = Decode(*it, out.*(f.member), detail::memberPath(path, f.key));
    });
    return err;
  }
  return {};
}

namespace detail {

inline Value nullable(Value schema) {
  Value type = schema["type"];
  if (type.is_string()) schema["type"] = Value::array({"null", type});
  return schema;
}

}  // namespace detail

// The JSON Schema of T. A record is an object whose properties are its
// fields in declaration order; fields not marked omit-when-empty are
// required; other properties are not allowed. Lists and optional values
// may also be null. Field descriptions are included when asked for
// (tool inputs), and left out otherwise (tool outputs).
template <class T>
Value Schema(bool descriptions) {
  if constexpr (std::is_same_v<T, std::string>) {
    return Value{{"type", "string"}};
  } else if constexpr (std::is_same_v<T, bool>) {
    return Value{{"type", "boolean"}};
  } else if constexpr (detail::isInteger<T>) {
    return Value{{"type", "integer"}};
  } else if constexpr (std::is_floating_point_v<T>) {
    return Value{{"type", "number"}};
  } else if constexpr (detail::isVector<T>::value) {
    return Value{{"type", Value::array({"null", "array"})},
                 {"items", Schema<typename T::value_type>(descriptions)}};
  } else if constexpr (detail::isOptional<T>::value) {
    return detail::nullable(Schema<typename T::value_type>(descriptions));
  } else if constexpr (detail::isTextMap<T>::value) {
    return Value{{"type", "object"}, {"additionalProperties", Schema<typename T::mapped_type>(descriptions)}};
  } else if constexpr (detail::isJSON<T>) {
    return Value::object();
  } else {
    static_assert(Record<T>, "unsupported field type");
    Value properties = Value::object();
    Value required = Value::array();
    ForEachField<T>([&](const auto& f) {
      using M = std::remove_cvref_t<decltype(std::declval<T&>().*(f.member))>;
      Value property = Schema<M>(descriptions);
      if (descriptions && !f.description.empty()) property["description"] = std::string(f.description);
      properties[std::string(f.key)] = std::move(property);
      if (!(f.flags & omitempty)) required.push_back(std::string(f.key));
    });
    Value out{{"type", "object"}};
    if (!properties.empty()) out["properties"] = std::move(properties);
    if (!required.empty()) out["required"] = std::move(required);
    out["additionalProperties"] = false;
    return out;
  }
}

}  // namespace json
