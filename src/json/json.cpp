#include "json/json.h"

#include "json/sax_guard.h"
#include "json/text_sink.h"
#include "json/utf8.h"

namespace json {
namespace {

// Builds the document as the library does, within the guard's bounds.
class boundedBuilder : public detail::SaxGuard {
 public:
  explicit boundedBuilder(Document& out) : dom_(out, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
  bool key(string_t& v) { return dom_.key(v); }
  bool end_object() {
    shallower();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
  bool end_array() {
    shallower();
    return dom_.end_array();
  }

 private:
  nlohmann::detail::json_sax_dom_parser<Document> dom_;
};

base::Result<Document> parseBounded(std::string_view text) {
  Document doc;
  boundedBuilder builder(doc);
  if (!Document::sax_parse(text.begin(), text.end(), &builder)) return builder.failure();
  return doc;
}

}  // namespace

std::string Dump(const Value& v, bool indent) {
  return v.dump(indent ? 2 : -1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string Dump(const Document& v, bool indent) {
  return v.dump(indent ? 2 : -1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

void AppendString(std::string& out, std::string_view text) {
  detail::TextSink sink(&out);
  detail::AddString(sink, text);
}

void detail::AddString(TextSink& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.add('"');
  size_t i = 0;
  while (i < text.size()) {
    // Runs that need no escape are copied at once.
    const size_t start = i;
    while (i < text.size()) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
      ++i;
    }
    out.add(text.substr(start, i - start));
    if (i == text.size()) break;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.add('\\');
      switch (b) {
        case '"': out.add('"'); break;
        case '\\': out.add('\\'); break;
        case '\b': out.add('b'); break;
        case '\t': out.add('t'); break;
        case '\n': out.add('n'); break;
        case '\f': out.add('f'); break;
        case '\r': out.add('r'); break;
        default:
          out.add("u00");
          out.add(kHex[b >> 4]);
          out.add(kHex[b & 0xF]);
      }
      ++i;
      continue;
    }
    // A multi-byte sequence: copied when well-formed; otherwise the start
    // of a character that fits stands for one replacement, and the byte
    // that broke it is read again on its own.
    size_t prefix;
    if (const size_t n = CharacterAt(text.substr(i), &prefix); n > 0) {
      out.add(text.substr(i, n));
      i += n;
    } else {
      out.add("\uFFFD");
      i += prefix;
    }
  }
  out.add('"');
}

base::Result<Document> Parse(std::string_view text) {
  base::Result<Document> doc = parseBounded(text);
  // Text from outside may hold bytes that are not UTF-8. Like the decoders
  // of our peers, read each bad sequence as U+FFFD rather than refuse the
  // whole text; valid text never pays for the repair.
  if (!doc.ok() && !ValidUTF8(text)) return parseBounded(RepairUTF8(text));
  return doc;
}

bool IsValid(std::string_view text) { return Document::accept(text); }

const base::Error& ErrTooDeep() {
  static const base::Error e = base::New("more than " + std::to_string(kMaxDepth) + " levels of nesting");
  return e;
}

base::Error Check(std::string_view text) {
  detail::SaxChecker checker;
  if (!Document::sax_parse(text.begin(), text.end(), &checker)) return checker.failure();
  return {};
}

}  // namespace json
