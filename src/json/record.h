// Records declared once. A record type lists its fields in a static
// Fields() function; that one list drives its JSON encoding (members in
// declaration order, omitted when empty where marked), its decoding
// (unknown keys ignored, missing keys leave the field as it is) and its
// JSON Schema for MCP tools.
//
//   struct Ref {
//     std::string ID, Identifier, Title;
//     static constexpr auto Fields() {
//       return json::fields(json::field("id", &Ref::ID),
//                           json::field("identifier", &Ref::Identifier, json::omitempty),
//                           json::field("title", &Ref::Title));
//     }
//   };
//
// Field types: std::string, bool, integers (64-bit in JSON), double,
// std::vector (always written as a list, [] when empty), std::optional
// (null or left out when absent; present-and-empty is written, which is
// how patch records send a cleared field), std::map with text keys
// (written in sorted key order), json::Value (any JSON), and records. A
// record that extends another passes the base's fields first
// (json::fields(Base::Fields(), ...)), which puts them into the same JSON
// object.
//
// The field list is turned, at compile time, into one small table per
// type (Ops below); encoding, decoding and schemas are ordinary functions
// that walk those tables, compiled once in src/json rather than again for
// every record in every file that uses it. Encode, Decode and Schema,
// which take or give JSON values, are in json/record_values.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "json/value_fwd.h"

namespace json {

inline constexpr unsigned omitempty = 1;

template <class C, class M>
struct Field {
  using type = M;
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

namespace detail {

// A field list holds its fields as bases, one per position. Every file
// that includes a record's header compiles its field list; this form
// costs the compiler a small part of what a std::tuple does.
template <size_t I, class F>
struct slot {
  F field;
};

template <class Positions, class... F>
struct slots;
template <size_t... I, class... F>
struct slots<std::index_sequence<I...>, F...> : slot<I, F>... {};

template <size_t I, class F>
constexpr const F& get(const slot<I, F>& s) {
  return s.field;
}

}  // namespace detail

// A record's fields, in order.
template <class... F>
struct FieldList : detail::slots<std::index_sequence_for<F...>, F...> {
  static constexpr size_t size = sizeof...(F);
};

template <class... F>
constexpr FieldList<F...> fields(const F&... f) {
  return {{{f}...}};
}

namespace detail {

template <class... B, size_t... I, class... F>
constexpr FieldList<B..., F...> extend(const FieldList<B...>& base, std::index_sequence<I...>, const F&... f) {
  return {{{get<I>(base)}..., {f}...}};
}

}  // namespace detail

// The fields of a base record first, then the record's own.
template <class... B, class... F>
constexpr FieldList<B..., F...> fields(const FieldList<B...>& base, const F&... f) {
  return detail::extend(base, std::index_sequence_for<B...>(), f...);
}

template <class T>
concept Record = requires { T::Fields(); };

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

// The JSON types, as values of the input have them and as fields expect
// them ("integer" is a number without a fraction).
enum class jsonType : uint8_t { null, boolean, integer, number, string, array, object };

// The one spelling of each type's name, in messages and in schemas.
constexpr std::string_view TypeName(jsonType t) {
  switch (t) {
    case jsonType::null: return "null";
    case jsonType::boolean: return "boolean";
    case jsonType::integer: return "integer";
    case jsonType::number: return "number";
    case jsonType::string: return "string";
    case jsonType::array: return "array";
    case jsonType::object: return "object";
  }
  return {};
}

base::Error typeMismatchOf(std::string_view got, std::string_view path, std::string_view want);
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

std::string memberPath(std::string_view path, std::string_view key);

// What a field of one C++ type is, and how to reach into it behind a
// void*: made from the type (for a record, from its field list), so that
// the code that is not a template serves every record.
enum class shape : uint8_t { text, boolean, integer, real, list, optional, map, value, document, record };

struct Ops;
// Reached through a function, so that a record may hold a list of itself.
using OpsOf = const Ops& (*)();

struct Member {
  std::string_view key;
  void* (*at)(void* record);
  OpsOf ops;
  unsigned flags;
  std::string_view description;
};

struct Ops {
  shape what;
  jsonType want;  // the type named when a value does not fit (never, for any JSON)
  // integer, real: the value read, and set from each kind of number
  int64_t (*integer)(const void*);
  double (*real)(const void*);
  fit (*fromInteger)(void*, int64_t);
  fit (*fromNatural)(void*, uint64_t);
  fit (*fromReal)(void*, double);
  // list, map: how many; list, map, optional: emptied
  size_t (*size)(const void*);
  void (*clear)(void*);
  void* (*at)(void* list, size_t i);
  void* (*append)(void* list);                        // a new last element
  void* (*entry)(void* map, const std::string& key);  // the value of a key
  // map: calls each(ctx, key, value) for its entries in key order
  void (*forEach)(const void* map, void (*each)(void* ctx, const std::string& key, const void* value), void* ctx);
  void* (*value)(const void* optional);  // its value, or null when absent
  void* (*emplace)(void* optional);      // a new value
  OpsOf element;                         // of a list, map or optional
  std::span<const Member> members;       // of a record
};

template <class T>
const Ops& opsOf();

template <class T>
struct access {
  static int64_t integer(const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); }
  static double real(const void* p) { return static_cast<double>(*static_cast<const T*>(p)); }
  template <class N>
  static fit set(void* p, N n) {
    if constexpr (isInteger<T>) {
      return SetInteger(*static_cast<T*>(p), n);
    } else {
      *static_cast<T*>(p) = static_cast<T>(n);
      return fit::ok;
    }
  }
  static size_t size(const void* p) { return static_cast<const T*>(p)->size(); }
  static void clear(void* p) {
    if constexpr (isOptional<T>::value) {
      static_cast<T*>(p)->reset();
    } else {
      static_cast<T*>(p)->clear();
    }
  }
  static void* at(void* p, size_t i) { return &(*static_cast<T*>(p))[i]; }
  static void* append(void* p) { return &static_cast<T*>(p)->emplace_back(); }
  static void* entry(void* p, const std::string& key) { return &(*static_cast<T*>(p))[key]; }
  static void forEach(const void* p, void (*each)(void*, const std::string&, const void*), void* ctx) {
    for (const auto& [key, item] : *static_cast<const T*>(p)) each(ctx, key, &item);
  }
  static void* value(const void* p) {
    const T& v = *static_cast<const T*>(p);
    return v ? const_cast<void*>(static_cast<const void*>(&*v)) : nullptr;
  }
  static void* emplace(void* p) { return &static_cast<T*>(p)->emplace(); }
};

template <class T>
struct fieldsOf {
  static constexpr auto list = T::Fields();
  template <size_t I>
  static void* at(void* record) {
    return &(static_cast<T*>(record)->*(get<I>(list).member));
  }
  template <size_t... I>
  static constexpr auto table(std::index_sequence<I...>) {
    return std::array<Member, sizeof...(I)>{Member{get<I>(list).key, &at<I>,
                                                   &opsOf<typename std::remove_cvref_t<decltype(get<I>(list))>::type>,
                                                   get<I>(list).flags, get<I>(list).description}...};
  }
  static constexpr auto members = table(std::make_index_sequence<std::remove_cvref_t<decltype(list)>::size>());
};

template <class T>
constexpr jsonType wantOf() {
  if constexpr (isOptional<T>::value) {
    return wantOf<typename T::value_type>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return jsonType::string;
  } else if constexpr (std::is_same_v<T, bool>) {
    return jsonType::boolean;
  } else if constexpr (isInteger<T>) {
    return jsonType::integer;
  } else if constexpr (std::is_floating_point_v<T>) {
    return jsonType::number;
  } else if constexpr (isVector<T>::value) {
    return jsonType::array;
  } else if constexpr (std::is_same_v<T, Value> || std::is_same_v<T, Document>) {
    return jsonType::null;
  } else {
    return jsonType::object;
  }
}

template <class T>
constexpr Ops makeOps() {
  using A = access<T>;
  Ops ops{};
  ops.want = wantOf<T>();
  if constexpr (std::is_same_v<T, std::string>) {
    ops.what = shape::text;
  } else if constexpr (std::is_same_v<T, bool>) {
    ops.what = shape::boolean;
  } else if constexpr (isInteger<T> || std::is_floating_point_v<T>) {
    ops.what = isInteger<T> ? shape::integer : shape::real;
    ops.integer = &A::integer;
    ops.real = &A::real;
    ops.fromInteger = &A::template set<int64_t>;
    ops.fromNatural = &A::template set<uint64_t>;
    ops.fromReal = &A::template set<double>;
  } else if constexpr (isVector<T>::value) {
    ops.what = shape::list;
    ops.size = &A::size;
    ops.clear = &A::clear;
    ops.at = &A::at;
    ops.append = &A::append;
    ops.element = &opsOf<typename T::value_type>;
  } else if constexpr (isOptional<T>::value) {
    ops.what = shape::optional;
    ops.clear = &A::clear;
    ops.value = &A::value;
    ops.emplace = &A::emplace;
    ops.element = &opsOf<typename T::value_type>;
  } else if constexpr (isTextMap<T>::value) {
    ops.what = shape::map;
    ops.size = &A::size;
    ops.clear = &A::clear;
    ops.entry = &A::entry;
    ops.forEach = &A::forEach;
    ops.element = &opsOf<typename T::mapped_type>;
  } else if constexpr (std::is_same_v<T, Value>) {
    ops.what = shape::value;
  } else if constexpr (std::is_same_v<T, Document>) {
    ops.what = shape::document;
  } else {
    static_assert(Record<T>, "unsupported field type");
    ops.what = shape::record;
    ops.members = fieldsOf<T>::members;
  }
  return ops;
}

template <class T>
inline constexpr Ops opsFor = makeOps<T>();

template <class T>
const Ops& opsOf() {
  return opsFor<T>;
}

bool IsEmpty(const void* v, const Ops& ops);
void EncodeTo(std::string& out, const void* v, const Ops& ops);
// The length of the text EncodeTo appends.
size_t EncodedSize(const void* v, const Ops& ops);

}  // namespace detail

// Whether a value counts as empty for omit-when-empty: the empty text,
// zero, false, an empty list or map, an absent optional, a null JSON
// value. A record is never empty.
template <class T>
bool IsEmpty(const T& v) {
  return detail::IsEmpty(&v, detail::opsOf<T>());
}

// Appends the compact JSON text of v to out: byte for byte what
// Dump(Encode(v), false) gives, written in one pass without building the
// value first, so that a large request (a test run of many thousand
// results) is not held as a tree besides its text.
template <class T>
void EncodeTo(std::string& out, const T& v) {
  detail::EncodeTo(out, &v, detail::opsOf<T>());
}

// The text is measured first and written into room of its length, so a
// large one is neither copied as it grows nor held with room to spare.
template <class T>
std::string EncodeText(const T& v) {
  std::string out;
  out.reserve(detail::EncodedSize(&v, detail::opsOf<T>()));
  EncodeTo(out, v);
  return out;
}

}  // namespace json
