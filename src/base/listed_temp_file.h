// The system's half of writing a temporary file, which base/fs.cpp makes
// WriteTempFile and WriteFileAtomic of.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/fs.h"
#include "base/temporaries.h"

namespace base {

// Writes data to a new file in dir named tempPrefix + a random part +
// tempSuffix, with the permissions mode, and returns its path; the file is
// on the list of temporaries (listed) from the moment it exists. On failure
// no file is left and listed is empty.
Result<std::string> WriteListedTempFile(const std::string& dir, std::string_view data, FileMode mode,
                                        std::string_view tempPrefix, std::string_view tempSuffix,
                                        std::optional<TemporaryFile>& listed);

}  // namespace base
