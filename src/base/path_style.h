// The rules a system's paths follow, as a parameter, so that the path
// helpers of base/fs.h have one implementation for every system and the
// rules of each can be tested on any.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Posix: "/" separates and is the one root. Windows: "\" and "/" both
// separate, "\" is written; a drive ("C:") or a share ("\\server\share")
// comes first, and "C:\", "C:" and "\\server\share\" are roots.
enum class PathStyle { Posix, Windows };

// The rules of the system built for.
PathStyle SystemPathStyle();

std::string JoinPath(PathStyle style, std::string_view dir, std::string_view name);
std::string DirName(PathStyle style, std::string_view path);
std::string BaseName(PathStyle style, std::string_view path);
std::string AbsPath(PathStyle style, std::string_view cwd, std::string_view path);
std::string CleanPath(PathStyle style, std::string_view path);
bool IsAbsolutePath(PathStyle style, std::string_view path);

}  // namespace base
