// Swapping a new executable in place of the installed one.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace update {

// Installs bytes as the executable at path. The new file is written beside
// it first; the old executable is then renamed to path + ".old" and the new
// one renamed into place, so a running program is never overwritten (which
// the system refuses) and a failed last step puts the old one back. The new
// file gets the old one's permissions plus owner execute (0755 when the old
// one cannot be examined).
base::Error Replace(const std::string& path, std::string_view bytes);

// Removes the ".old" executable an earlier Replace left, if any.
void CleanupOld(const std::string& path);

// Replace with the rename step supplied, so tests can make it fail.
using renameFunc = base::Error (*)(const std::string& from, const std::string& to);
base::Error replace(const std::string& path, std::string_view bytes, renameFunc rename);

}  // namespace update
