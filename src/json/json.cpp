#include "json/json.h"

namespace json {

std::string Dump(const Value& v, bool indent) {
  return v.dump(indent ? 2 : -1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string Dump(const Document& v, bool indent) {
  return v.dump(indent ? 2 : -1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

namespace {

// The number of bytes a well-formed sequence needs after this lead byte,
// and the range its first continuation byte must fall in (the later ones
// are always 0x80-0xBF); 0 continuations for a byte that cannot lead.
struct utf8Lead {
  int continuations;
  unsigned char low, high;
};

utf8Lead leadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};  // no surrogates
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};  // nothing above U+10FFFF
  return {0, 0, 0};
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    // Runs that need no escape are copied at once.
    const size_t start = i;
    while (i < text.size()) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
      ++i;
    }
    out.append(text, start, i - start);
    if (i == text.size()) break;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += '\\';
      switch (b) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\b': out += 'b'; break;
        case '\t': out += 't'; break;
        case '\n': out += 'n'; break;
        case '\f': out += 'f'; break;
        case '\r': out += 'r'; break;
        default:
          out += "u00";
          out += kHex[b >> 4];
          out += kHex[b & 0xF];
      }
      ++i;
      continue;
    }
    // A multi-byte sequence: copied when well-formed; otherwise the lead
    // and the continuations that fit stand for one replacement, and the
    // byte that broke the sequence is read again on its own.
    const utf8Lead lead = leadOf(b);
    size_t n = 1;
    bool valid = lead.continuations > 0;
    for (int k = 0; valid && k < lead.continuations; ++k) {
      const unsigned char low = k == 0 ? lead.low : 0x80, high = k == 0 ? lead.high : 0xBF;
      valid = i + n < text.size() && static_cast<unsigned char>(text[i + n]) >= low &&
              static_cast<unsigned char>(text[i + n]) <= high;
      if (valid) ++n;
    }
    if (valid) {
      out.append(text, i, n);
    } else {
      out += kReplacement;
    }
    i += n;
  }
  out += '"';
}

base::Result<Document> Parse(std::string_view text) {
  Document doc = Document::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    // Parse again with exceptions only to learn what went wrong; the fast
    // path above never throws.
    try {
      const Document again = Document::parse(text);
      (void)again;
    } catch (const nlohmann::json::parse_error& e) {
      std::string what = e.what();
      // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
      if (const size_t at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
      return base::New("invalid JSON: " + what);
    }
    return base::New("invalid JSON");
  }
  return doc;
}

bool IsValid(std::string_view text) { return Document::accept(text); }

}  // namespace json
