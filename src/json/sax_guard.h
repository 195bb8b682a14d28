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

  // An object or array opens; false past kMaxDepth.
  bool deeper();
  void shallower() { --depth_; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e);
  // "invalid JSON", with what is wrong and where when known; one that
  // went too deep wraps ErrTooDeep.
  base::Error failure() const;

 private:
  size_t depth_ = 0;
  std::string message_;
};

// Reads a text within the guard's bounds and keeps nothing: for checks,
// and for readers that look at one kind of event (they hide its member).
struct SaxChecker : SaxGuard {
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(number_integer_t) { return true; }
  bool number_unsigned(number_unsigned_t) { return true; }
  bool number_float(number_float_t, const string_t&) { return true; }
  bool string(string_t&) { return true; }
  bool binary(binary_t&) { return true; }
  bool start_object(std::size_t) { return deeper(); }
  bool key(string_t&) { return true; }
  bool end_object() {
    shallower();
    return true;
  }
  bool start_array(std::size_t) { return deeper(); }
  bool end_array() {
    shallower();
    return true;
  }
};

}  // namespace json::detail
