// Text for roff, the language of man pages.
#pragma once

#include <string>
#include <string_view>

namespace docs {

// text as roff reads it literally, in a line of text or in a quoted macro
// argument: backslashes, hyphens and double quotes escaped, non-ASCII
// characters by their code point, and a dot or apostrophe that would start
// a line guarded so that it is not taken for a request.
std::string Roff(std::string_view text);

}  // namespace docs
