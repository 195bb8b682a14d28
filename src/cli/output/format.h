// Output formats: an aligned plain table, compact Markdown, or JSON.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace output {

enum class Format { table, md, json };

// "table", "md" or "json".
std::string_view Name(Format f);

// The empty text, "table" and "text" give table; "md" and "markdown" md;
// "json" json; case and surrounding blanks are ignored.
base::Result<Format> ParseFormat(std::string_view word);

}  // namespace output
