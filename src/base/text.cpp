#include "base/text.h"

namespace base {

// Requires i < s.size(). The lead byte fixes how many continuation bytes follow and the smallest
// value that length may encode; each continuation byte then adds six bits. *size stays 1 until all
// checks pass, so a caller resumes at the byte after a bad one.
char32_t DecodeRune(std::string_view s, size_t i, size_t* size) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  *size = 1;
  if (b0 < 0x80) return b0;
  size_t need;
  char32_t r;
  char32_t min;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, r = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, r = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, r = b0 & 0x07, min = 0x10000;
  } else {
    return kReplacementChar;
  }
  // i + need is the index of the last continuation byte. A lone 0xC3 at the end of s has need 1
  // and fails here before anything past the end is read.
  if (i + need >= s.size()) return kReplacementChar;
  for (size_t k = 1; k <= need; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return kReplacementChar;
    r = (r << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, values beyond Unicode and surrogates. For example, E0 80 AF decodes to
  // 0x2F, which is below the three-byte minimum of 0x800.
  if (r < min || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return kReplacementChar;
  *size = need + 1;
  return r;
}

// Picks the shortest encoding by range: U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
// The caller must pass a valid code point, as r is not checked.
void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

// Each invalid byte counts as one.
size_t CodePoints(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0, n; i < s.size(); i += n) {
    DecodeRune(s, i, &n);
    ++count;
  }
  return count;
}

bool ValidUTF8(std::string_view s) {
  for (size_t i = 0, n; i < s.size(); i += n) {
    // The size test lets a correctly encoded U+FFFD through.
    if (DecodeRune(s, i, &n) == kReplacementChar && n == 1) return false;
  }
  return true;
}

bool IsSpace(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

std::string_view TrimSpace(std::string_view s) {
  // Only the ends are looked at: report parsers trim every line of large inputs.
  size_t start = 0;
  for (size_t n; start < s.size() && IsSpace(DecodeRune(s, start, &n)); start += n) {
  }
  size_t end = s.size();
  while (end > start) {
    // The last character before end: back over at most three continuation bytes.
    size_t i = end - 1;
    while (i > start && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    size_t n;
    const char32_t r = DecodeRune(s, i, &n);
    if (i + n != end) break;  // a stray continuation byte is not space
    if (!IsSpace(r)) break;
    end = i;
  }
  // For text that is all space, start has reached the end and the second loop did not run, so the
  // result is an empty view. Otherwise the view points into the caller's text and lives no longer
  // than it.
  return start < end ? s.substr(start, end - start) : std::string_view();
}

namespace {

char32_t lowerRune(char32_t r) {
  if (r >= 'A' && r <= 'Z') return r + 32;
  if (r < 0x80) return r;
  // The excluded 0xD7 is the multiplication sign, and 0x3A2 is an unassigned gap in the Greek
  // capitals.
  if ((r >= 0xC0 && r <= 0xDE && r != 0xD7) || (r >= 0x391 && r <= 0x3AB && r != 0x3A2) || (r >= 0x410 && r <= 0x42F)) {
    return r + 32;
  }
  if (r >= 0x400 && r <= 0x40F) return r + 80;
  if (r >= 0x100 && r <= 0x17F) {
    // Latin Extended-A pairs upper/lower case on even/odd code points,
    // shifted by one between U+0139 and U+0148 and from U+0179.
    const bool shifted = (r >= 0x139 && r <= 0x148) || r >= 0x179;
    // Parity alone would wrongly map 0x130 to 0x131, 0x138 to 0x139 and 0x17F to 0x180.
    if (r == 0x130 || r == 0x131 || r == 0x138 || r == 0x149 || r == 0x17F) return r;
    if (r == 0x178) return 0xFF;
    // 0x100 is even and becomes 0x101; in a shifted stretch 0x139 is odd and becomes 0x13A.
    if (shifted ? (r % 2 == 1) : (r % 2 == 0)) return r + 1;
  }
  return r;
}

char32_t upperRune(char32_t r) {
  if (r >= 'a' && r <= 'z') return r - 32;
  if (r < 0x80) return r;
  // 0xF7 is the division sign. 0x3C2, the final sigma, would land on the unassigned 0x3A2.
  if ((r >= 0xE0 && r <= 0xFE && r != 0xF7) || (r >= 0x3B1 && r <= 0x3CB && r != 0x3C2) || (r >= 0x430 && r <= 0x44F)) {
    return r - 32;
  }
  if (r >= 0x450 && r <= 0x45F) return r - 80;
  if (r == 0xFF) return 0x178;
  // Inverts lowerRune instead of repeating its parity rules: 0x101 has candidate 0x100, which
  // lowers to 0x101, so 0x100 is returned. 0x131 stays, because 0x130 does not lower to it.
  if (r >= 0x100 && r <= 0x17F && lowerRune(r) == r) {
    const char32_t candidate = r - 1;
    if (candidate >= 0x100 && lowerRune(candidate) == r) return candidate;
  }
  return r;
}

template <class F>
std::string mapRunes(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0, n; i < s.size(); i += n) {
    const char32_t r = DecodeRune(s, i, &n);
    if (r == kReplacementChar && n == 1) {
      out += s[i];  // keep bytes that are not UTF-8 as they are
    } else {
      AppendRune(out, f(r));
    }
  }
  return out;
}

// Decides what Quote shows as it is. Besides controls it refuses spaces other than the ASCII one,
// invisible formatting characters and the private use area, since these could not be told apart or
// seen in a message.
bool isPrint(char32_t r) {
  if (r < 0x20 || r == 0x7F) return false;
  if (r >= 0x80 && r <= 0xA0) return false;
  if (r == 0xAD || r == 0x1680 || r == 0x180E || r == 0xFEFF || r == 0xFFFE || r == 0xFFFF) return false;
  if (r >= 0x2000 && r <= 0x200F) return false;
  if (r >= 0x2028 && r <= 0x202F) return false;
  if (r >= 0x205F && r <= 0x206F) return false;
  if (r == 0x3000) return false;
  if (r >= 0xE000 && r <= 0xF8FF) return false;
  return true;
}

void appendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Goes from the highest digit down, keeping leading zeros: value 0x1b with 4 digits gives 001b.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string ToLower(std::string_view s) { return mapRunes(s, lowerRune); }
std::string ToUpper(std::string_view s) { return mapRunes(s, upperRune); }

// Compares one-to-one lower-case forms, so "ß" does not equal "ss".
bool EqualFold(std::string_view a, std::string_view b) { return ToLower(a) == ToLower(b); }

bool ContainsFold(std::string_view text, std::string_view part) {
  return ToLower(text).find(ToLower(part)) != std::string::npos;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

// Returns one more part than there are separators, so empty text gives one empty part and a
// trailing separator gives an empty last part. sep must not be empty, since start would then never
// advance.
std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}

std::string Wrap(std::string_view text, size_t width, std::string_view first, std::string_view rest) {
  std::string out, line(first);
  size_t lineWidth = CodePoints(first);
  bool empty = true;  // no word on the line yet
  for (const std::string& word : Split(text, " ")) {
    if (word.empty()) continue;
    const size_t n = CodePoints(word);
    if (!empty && lineWidth + 1 + n > width) {
      out += line + "\n";
      line = rest;
      lineWidth = CodePoints(rest);
      empty = true;
    }
    if (!empty) {
      line += ' ';
      ++lineWidth;
    }
    line += word;
    lineWidth += n;
    empty = false;
  }
  return out + line + "\n";
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0, n; i < s.size(); i += n) {
    const char32_t r = DecodeRune(s, i, &n);
    if (r == kReplacementChar && n == 1) {
      out += "\\x";
      appendHex(out, static_cast<unsigned char>(s[i]), 2);
      continue;
    }
    switch (r) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
      default: break;
    }
    if (isPrint(r)) {
      out.append(s.substr(i, n));
    } else if (r < 0x80) {
      out += "\\x";
      appendHex(out, r, 2);
    } else if (r < 0x10000) {
      out += "\\u";
      appendHex(out, r, 4);
    } else {
      out += "\\U";
      appendHex(out, r, 8);
    }
  }
  out += '"';
  return out;
}

void AppendEscapedControls(std::string& out, std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    // Runs of printable ASCII, line feeds and tabs, nearly all of any text,
    // are copied at once.
    size_t end = i;
    while (end < s.size()) {
      const auto b = static_cast<unsigned char>(s[end]);
      if ((b < 0x20 && b != '\n' && b != '\t') || b >= 0x7F) break;
      ++end;
    }
    out.append(s.substr(i, end - i));
    if (end == s.size()) return;
    i = end;
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        out += '\r';
      } else {
        out += "\\x";
        appendHex(out, b, 2);
      }
      ++i;
      continue;
    }
    size_t n;
    const char32_t r = DecodeRune(s, i, &n);
    if (r == kReplacementChar && n == 1) {
      out += "\\x";
      appendHex(out, b, 2);
    } else if (r <= 0x9F) {
      out += "\\u";
      appendHex(out, r, 4);
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
}

std::string EscapeControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendEscapedControls(out, s);
  return out;
}

}  // namespace base
