// Decoding JSON text straight into records, as the parser reads it: no
// document is built first, so a large answer (a list of many thousand
// records) costs the records and little else. The result is what
// Decode(Parse(text)) gives: the same fields set, the same messages, a
// syntax error ahead of a type error, and bytes that are not UTF-8 read as
// U+FFFD. Where a key comes twice, its values are decoded in turn.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "json/record.h"
#include "json/utf8.h"

namespace json {

namespace detail {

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
