// Release archives: their names, and taking the executable out of one.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace update {

// "ruvelo_<version>_<os>_<arch>" with ".zip" for windows, ".tar.gz" for
// every other system.
std::string ArchiveName(std::string_view version, std::string_view os, std::string_view arch);

// The executable's name inside the archive for os.
std::string executableName(std::string_view os);

// The bytes of the first regular file named executable (in any directory)
// in the .zip or .tar.gz archive held in data. Nothing is written to disk,
// so the paths in the archive cannot reach anywhere.
base::Result<std::string> Extract(std::string_view archiveName, std::string_view data, std::string_view executable);

// Extract with the executable's size limit given.
base::Result<std::string> extract(std::string_view archiveName, std::string_view data, std::string_view executable,
                                  size_t limit);

// The last element of an entry's path, trailing separators ignored.
std::string_view lastElement(std::string_view path);

// Refuses an entry's path that would land outside the directory the
// archive is unpacked into: an absolute one (a drive letter's and a
// network share's included) or one with a ".." element, a backslash
// separating as "/" does. Nothing is unpacked here, but an archive that
// holds such a path is not a release.
base::Error checkEntryPath(std::string_view path);

}  // namespace update
