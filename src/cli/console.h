// Answers typed by the user: one line of standard input.
#pragma once

#include <optional>
#include <string>

#include "base/io.h"
#include "base/result.h"

namespace cli {

// The next line of r without its line feed, read byte by byte so nothing
// after it is consumed; a last line without line feed counts. None when
// the input ended before anything could be read.
base::Result<std::optional<std::string>> readLine(base::Reader& r);

}  // namespace cli
