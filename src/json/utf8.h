// Text from outside that should be UTF-8 but may not be.
#pragma once

#include <string>
#include <string_view>

namespace json {

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool ValidUTF8(std::string_view text);

// text with every ill-formed sequence (its longest start that could have
// begun a character) replaced by U+FFFD, as decoders of the web do.
std::string RepairUTF8(std::string_view text);

}  // namespace json
