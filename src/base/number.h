// Decimal numbers read as doubles alike with either C++ library: libc++
// before version 17 has no std::from_chars for floating point.
#pragma once

#include <charconv>

namespace base {

// std::from_chars(first, last, value) for a decimal number such as
// "-12.5e3" ("inf" and "nan" are not numbers here): reads the longest
// number at first and says where it ended; value is set unless the number
// is out of a double's range (errc::result_out_of_range) or there is none
// (errc::invalid_argument).
std::from_chars_result FromChars(const char* first, const char* last, double& value);

}  // namespace base
