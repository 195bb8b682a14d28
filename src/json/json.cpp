#include "json/json.h"

namespace json {

std::string Dump(const Value& v, bool indent) {
  return v.dump(indent ? 2 : -1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string Dump(const Document& v, bool indent) {
  return v.dump(indent ? 2 : -1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

base::Result<Document> Parse(std::string_view text) {
  Document doc = Document::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    // Parse again with exceptions only to learn what went wrong; the fast
    // path above never throws.
    try {
      const Document again = Document::parse(text);
      (void)again;
    } catch (const nlohmann::json::exception& e) {
      // "[json.exception.parse_error.101] parse error at line 1, column 2: ...",
      // or out_of_range.406 for a number too large for a double.
      std::string what = e.what();
      if (const size_t at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
      return base::New("invalid JSON: " + what);
    }
    return base::New("invalid JSON");
  }
  return doc;
}

bool IsValid(std::string_view text) { return Document::accept(text); }

}  // namespace json
