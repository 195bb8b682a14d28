/*
 * Keeps the nesting depth and the parser's last message, from which failure() builds the error.
 */
#include "json/sax_guard.h"

namespace json::detail {

bool SaxGuard::deeper() { return ++depth_ <= kMaxDepth; }

bool SaxGuard::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
  // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
  message_ = e.what();
  if (const size_t at = message_.find("] "); at != std::string::npos) message_.erase(0, at + 2);
  return false;
}

base::Error SaxGuard::failure() const {
  // Depth is tested first: a refused bracket stops the parser without a parse_error call, so
  // message_ would be empty.
  if (depth_ > kMaxDepth) return base::Wrap(ErrTooDeep(), "invalid JSON: " + ErrTooDeep().Message());
  return base::New(message_.empty() ? "invalid JSON" : "invalid JSON: " + message_);
}

}  // namespace json::detail
