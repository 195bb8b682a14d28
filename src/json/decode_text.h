// Decoding JSON text straight into records, as the parser reads it: no
// document is built first, so a large answer (a list of many thousand
// records) costs the records and little else. The result is what
// Decode(Parse(text)) gives: the same fields set, the same messages, a
// syntax error ahead of a type error, and bytes that are not UTF-8 read as
// U+FFFD. Where a key comes twice, its values are decoded in turn.
#pragma once

#include <string_view>
#include <utility>

#include "base/result.h"
#include "json/record.h"

namespace json {

namespace detail {

// Reads text into target through ops; with a member named, text must be
// an object (or null) and only that member's value is decoded, its
// presence told in *found; a null member leaves target as it is and sets
// *null.
base::Error DecodeStream(std::string_view text, void* target, const Ops& ops, std::string_view member, bool* found,
                         bool* null = nullptr);

// How to work on a copy of a value of one type, so that a decoding that
// fails leaves the value as it was.
struct Copies {
  void* (*copy)(const void* value);
  void (*keep)(void* value, void* copy);  // value takes the copy's place
  void (*drop)(void* copy);
};

template <class T>
inline constexpr Copies copiesOf{
    [](const void* v) -> void* { return new T(*static_cast<const T*>(v)); },
    [](void* v, void* copy) {
      *static_cast<T*>(v) = std::move(*static_cast<T*>(copy));
      delete static_cast<T*>(copy);
    },
    [](void* copy) { delete static_cast<T*>(copy); },
};

// Decodes into a copy of out, and again from the repaired text when bytes
// that are not UTF-8 made it fail; out takes the copy only on success.
base::Error DecodeInto(std::string_view text, void* out, const Ops& ops, const Copies& copies,
                       std::string_view member, bool* found, bool* null = nullptr);

}  // namespace detail

// Parses text and decodes it into a new T.
template <class T>
base::Result<T> DecodeText(std::string_view text) {
  T out{};
  if (base::Error e = detail::DecodeInto(text, &out, detail::opsOf<T>(), detail::copiesOf<T>, {}, nullptr)) return e;
  return out;
}

// Decodes the member of the JSON object text into out, leaving out as it
// was when the member is missing or null, or when anything fails. *found
// tells whether the member is there, *null (when given) whether it is null.
template <class T>
base::Error DecodeMember(std::string_view text, std::string_view member, T& out, bool* found, bool* null = nullptr) {
  return detail::DecodeInto(text, &out, detail::opsOf<T>(), detail::copiesOf<T>, member, found, null);
}

}  // namespace json
