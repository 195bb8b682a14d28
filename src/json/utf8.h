// Text from outside that should be UTF-8 but may not be.
#pragma once

#include <string>
#include <string_view>

namespace json {

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool ValidUTF8(std::string_view text);

// The length of the well-formed character that text (not empty) begins
// with, or 0 when it begins none; *prefix then holds how many bytes form
// the longest start of a character (at least 1): what one U+FFFD stands for.
size_t CharacterAt(std::string_view text, size_t* prefix);

// text with every ill-formed sequence (its longest start that could have
// begun a character) replaced by U+FFFD, as decoders of the web do.
std::string RepairUTF8(std::string_view text);

}  // namespace json
