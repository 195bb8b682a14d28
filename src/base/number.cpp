#include "base/number.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <version>

namespace base {

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the decimal number at first, as from_chars's general format
// reads it, or first when there is none.
const char* numberEnd(const char* first, const char* last) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  const char* digits = p;
  while (p < last && isDecimalDigit(*p)) ++p;
  bool any = p > digits;
  if (p < last && *p == '.') {
    const char* fraction = ++p;
    while (p < last && isDecimalDigit(*p)) ++p;
    any = any || p > fraction;
  }
  if (!any) return first;
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e < last && (*e == '+' || *e == '-')) ++e;
    const char* exponent = e;
    while (e < last && isDecimalDigit(*e)) ++e;
    if (e > exponent) p = e;
  }
  return p;
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  const char* end = numberEnd(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, end, value);
#else
  // strtod reads the same numbers in the C locale, which ruvelo never
  // leaves; the text was checked above, as strtod would also take spaces,
  // a plus sign and hexadecimal.
  const std::string text(first, end);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc()};
#endif
}

}  // namespace base
