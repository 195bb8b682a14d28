/*
 * Checks and repairs UTF-8 by alternating two steps: asciiPrefix skips plain ASCII quickly, and
 * CharacterAt judges the one character at the first byte above 0x7F. ValidUTF8 stops at the first
 * ill-formed sequence, while RepairUTF8 puts U+FFFD in its place and goes on.
 */
#include "json/utf8.h"

#include <cstdint>
#include <cstring>

namespace json {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the leading run of ASCII, eight bytes at a time.
size_t asciiPrefix(std::string_view s) {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    // A set top bit marks a non-ASCII byte. The loop below then finds its exact place within these
    // eight, whatever the machine's byte order.
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace

size_t CharacterAt(std::string_view s, size_t* prefix) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  *prefix = 1;
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF are continuation bytes, so as
  // lead bytes they end at return 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return 0;
    const unsigned char c = b(i);
    if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
    *prefix = i + 1;
  }
  return length;
}

bool ValidUTF8(std::string_view text) {
  size_t i = 0;
  while (true) {
    i += asciiPrefix(text.substr(i));
    if (i == text.size()) return true;
    size_t prefix;
    const size_t n = CharacterAt(text.substr(i), &prefix);
    if (n == 0) return false;
    i += n;
  }
}

std::string RepairUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    const size_t ascii = asciiPrefix(text.substr(i));
    out.append(text.substr(i, ascii));
    i += ascii;
    if (i == text.size()) break;
    size_t prefix;
    const size_t n = CharacterAt(text.substr(i), &prefix);
    if (n == 0) {
      out.append(kReplacement);
      // prefix is at least 1, so the loop always advances: E2 82 41 gives one U+FFFD for the first
      // two bytes, then "A".
      i += prefix;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace json
