// What every reader of JSON text from outside shares: a bound on nesting,
// so that a text of brackets costs little memory, and every failure
// (number overflow included) turned into a message instead of an
// exception.
#pragma once

#include <string>

#include "base/error.h"
#include "json/json.h"

namespace json::detail {

class SaxGuard {
 public:
  // The value types of the parser's events.
  using number_integer_t = Document::number_integer_t;
  using number_unsigned_t = Document::number_unsigned_t;
  using number_float_t = Document::number_float_t;
  using string_t = Document::string_t;
  using binary_t = Document::binary_t;

  // An object or array opens; false (with the message set) past kMaxDepth.
  bool deeper();
  void shallower() { --depth_; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e);
  // "invalid JSON", with what is wrong and where when known.
  base::Error failure() const;

 private:
  size_t depth_ = 0;
  std::string message_;
};

}  // namespace json::detail
