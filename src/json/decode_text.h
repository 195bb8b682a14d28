// Decoding JSON text straight into records, as the parser reads it: no
// document is built first, so a large answer (a list of many thousand
// records) costs the records and little else. The result is what
// Decode(Parse(text)) gives: the same fields set, the same messages, a
// syntax error ahead of a type error, and bytes that are not UTF-8 read as
// U+FFFD. Where a key comes twice, its values are decoded in turn.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "json/record.h"
#include "json/utf8.h"

namespace json {

namespace detail {

// How values of the input go into a field of one C++ type: a table of
// functions on the field behind a void*, made from the type (for a record,
// from its field list), so that one reader that is not a template serves
// every record.
struct Ops;
// Reached through a function, so that a record may hold a list of itself.
using OpsOf = const Ops& (*)();

struct Member {
  std::string_view key;
  void* (*at)(void* record);
  OpsOf ops;
};

// What an object or an array of the input fills.
enum class fills : uint8_t { nothing, record, list, map, any };

struct Ops {
  std::string_view want;  // the type named when a value does not fit
  fit (*null)(void*);
  fit (*boolean)(void*, bool);
  fit (*integer)(void*, int64_t);
  fit (*natural)(void*, uint64_t);
  fit (*real)(void*, double);
  fit (*text)(void*, std::string&);
  // An object (or an array) begins: readies the target (an optional gets
  // its value, a list or map is emptied) and moves it to what is filled.
  fills (*open)(void*& target, bool object);
  std::span<const Member> (*members)();         // of a record
  void* (*append)(void* list);                  // a new last element
  void* (*entry)(void* map, std::string& key);  // the value of a key
  OpsOf element;                                // of a list or map
  void (*take)(void* target, Document& value);  // any JSON, when complete
};

template <class T>
const Ops& opsOf();

template <class T>
struct handlers {
  static fit null(void* t) {
    [[maybe_unused]] T& v = *static_cast<T*>(t);
    if constexpr (isVector<T>::value || isTextMap<T>::value) {
      v.clear();
    } else if constexpr (isJSON<T>) {
      v = nullptr;
    }
    return fit::ok;
  }
  static fit boolean(void* t, bool b) {
    if constexpr (std::is_same_v<T, bool> || isJSON<T>) {
      *static_cast<T*>(t) = b;
      return fit::ok;
    }
    return fit::mismatch;
  }
  template <class N>
  static fit number(void* t, N n) {
    [[maybe_unused]] T& v = *static_cast<T*>(t);
    if constexpr (isInteger<T>) {
      return SetInteger(v, n);
    } else if constexpr (std::is_floating_point_v<T>) {
      v = static_cast<T>(n);
      return fit::ok;
    } else if constexpr (isJSON<T>) {
      v = n;
      return fit::ok;
    }
    return fit::mismatch;
  }
  static fit text(void* t, std::string& s) {
    if constexpr (std::is_same_v<T, std::string> || isJSON<T>) {
      *static_cast<T*>(t) = std::move(s);
      return fit::ok;
    }
    return fit::mismatch;
  }
  static fills open(void*& t, bool object) {
    [[maybe_unused]] T& v = *static_cast<T*>(t);
    if constexpr (isJSON<T>) {
      return fills::any;
    } else if constexpr (isVector<T>::value) {
      if (object) return fills::nothing;
      v.clear();
      return fills::list;
    } else if constexpr (isTextMap<T>::value) {
      if (!object) return fills::nothing;
      v.clear();
      return fills::map;
    } else if constexpr (Record<T>) {
      return object ? fills::record : fills::nothing;
    }
    return fills::nothing;
  }
  static std::span<const Member> members() {
    if constexpr (Record<T>) {
      static constexpr auto table = membersOf(std::make_index_sequence<std::tuple_size_v<decltype(T::Fields())>>());
      return table;
    }
    return {};
  }
  static void* append(void* t) {
    if constexpr (isVector<T>::value) return &static_cast<T*>(t)->emplace_back();
    return nullptr;
  }
  static void* entry(void* t, std::string& key) {
    if constexpr (isTextMap<T>::value) return &(*static_cast<T*>(t))[key];
    return nullptr;
  }
  static const Ops& element() {
    if constexpr (isVector<T>::value) {
      return opsOf<typename T::value_type>();
    } else if constexpr (isTextMap<T>::value) {
      return opsOf<typename T::mapped_type>();
    }
    return opsOf<T>();
  }
  static void take(void* t, Document& value) {
    if constexpr (isJSON<T>) *static_cast<T*>(t) = std::move(value);
  }

 private:
  template <size_t... I>
  static constexpr auto membersOf(std::index_sequence<I...>) {
    return std::array<Member, sizeof...(I)>{Member{std::get<I>(T::Fields()).key, &memberAt<I>, &memberOps<I>}...};
  }
  template <size_t I>
  static void* memberAt(void* record) {
    constexpr auto f = std::get<I>(T::Fields());
    return &(static_cast<T*>(record)->*(f.member));
  }
  template <size_t I>
  static const Ops& memberOps() {
    constexpr auto f = std::get<I>(T::Fields());
    return opsOf<std::remove_cvref_t<decltype(std::declval<T&>().*(f.member))>>();
  }
};

// An optional takes its value at the first that is not null.
template <class U>
struct handlers<std::optional<U>> {
  using T = std::optional<U>;
  static U* value(void* t) { return &static_cast<T*>(t)->emplace(); }
  static fit null(void* t) {
    static_cast<T*>(t)->reset();
    return fit::ok;
  }
  static fit boolean(void* t, bool b) { return handlers<U>::boolean(value(t), b); }
  template <class N>
  static fit number(void* t, N n) {
    return handlers<U>::number(value(t), n);
  }
  static fit text(void* t, std::string& s) { return handlers<U>::text(value(t), s); }
  static fills open(void*& t, bool object) {
    t = value(t);
    return handlers<U>::open(t, object);
  }
  static std::span<const Member> members() { return handlers<U>::members(); }
  static void* append(void* t) { return handlers<U>::append(t); }
  static void* entry(void* t, std::string& key) { return handlers<U>::entry(t, key); }
  static const Ops& element() { return handlers<U>::element(); }
  static void take(void* t, Document& value) { handlers<U>::take(t, value); }
};

template <class T>
std::string_view wantOf() {
  if constexpr (isOptional<T>::value) {
    return wantOf<typename T::value_type>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (isInteger<T>) {
    return "integer";
  } else if constexpr (std::is_floating_point_v<T>) {
    return "number";
  } else if constexpr (isVector<T>::value) {
    return "array";
  } else {
    return "object";
  }
}

template <class T>
const Ops& opsOf() {
  using H = handlers<T>;
  static const Ops ops{wantOf<T>(),  &H::null,    &H::boolean, &H::template number<int64_t>,
                       &H::template number<uint64_t>, &H::template number<double>, &H::text, &H::open,
                       &H::members,  &H::append,  &H::entry,   &H::element, &H::take};
  return ops;
}

// Reads text into target through ops; with a member named, text must be
// an object (or null) and only that member's value is decoded, its
// presence told in *found; a null member leaves target as it is.
base::Error DecodeStream(std::string_view text, void* target, const Ops& ops, std::string_view member, bool* found);

// Decodes into a copy of out, and again from the repaired text when bytes
// that are not UTF-8 made it fail; out takes the copy only on success.
template <class T>
base::Error decodeInto(std::string_view text, T& out, std::string_view member, bool* found) {
  T work = out;
  base::Error e = DecodeStream(text, &work, opsOf<T>(), member, found);
  if (e && !ValidUTF8(text)) {
    work = out;
    e = DecodeStream(RepairUTF8(text), &work, opsOf<T>(), member, found);
  }
  if (e) return e;
  out = std::move(work);
  return {};
}

}  // namespace detail

// Parses text and decodes it into a new T.
template <class T>
base::Result<T> DecodeText(std::string_view text) {
  T out{};
  if (base::Error e = detail::decodeInto(text, out, {}, nullptr)) return e;
  return out;
}

// Decodes the member of the JSON object text into out, leaving out as it
// was when the member is missing or null, or when anything fails. *found
// tells whether the member is there.
template <class T>
base::Error DecodeMember(std::string_view text, std::string_view member, T& out, bool* found) {
  return detail::decodeInto(text, out, member, found);
}

}  // namespace json
