#include "base/fs.h"
#include "base/path_style.h"
#include "base/text.h"

namespace base {

namespace {

bool isSeparator(PathStyle style, char c) { return c == '/' || (style == PathStyle::Windows && c == '\\'); }

char separatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the drive ("C:") or share ("\\server\share") that path
// begins with: 0 for a path of neither, and always on Posix.
size_t volumeLength(PathStyle style, std::string_view path) {
  if (style != PathStyle::Windows) return 0;
  if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) return 2;
  if (path.size() < 3 || !isSeparator(style, path[0]) || !isSeparator(style, path[1]) || isSeparator(style, path[2])) {
    return 0;
  }
  size_t i = 2;
  while (i < path.size() && !isSeparator(style, path[i])) ++i;  // the server
  if (i + 1 >= path.size() || isSeparator(style, path[i + 1])) return 0;
  ++i;
  while (i < path.size() && !isSeparator(style, path[i])) ++i;  // the share
  return i;
}

bool isShare(PathStyle style, std::string_view volume) {
  return volume.size() > 2 && isSeparator(style, volume[0]);
}

size_t lastSeparator(PathStyle style, std::string_view path, size_t from) {
  for (size_t i = path.size(); i > from; --i) {
    if (isSeparator(style, path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string JoinPath(PathStyle style, std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (!isSeparator(style, out.back())) out += separatorOf(style);
  out.append(name);
  return out;
}

std::string DirName(PathStyle style, std::string_view path) {
  const size_t volume = volumeLength(style, path);
  const size_t sep = lastSeparator(style, path, volume);
  if (sep == std::string_view::npos) return volume == 0 ? "." : CleanPath(style, path.substr(0, volume));
  return CleanPath(style, path.substr(0, sep + 1));
}

std::string BaseName(PathStyle style, std::string_view path) {
  path.remove_prefix(volumeLength(style, path));
  while (path.size() > 1 && isSeparator(style, path.back())) path.remove_suffix(1);
  const size_t sep = lastSeparator(style, path, 0);
  return std::string(sep == std::string_view::npos || path.size() == 1 ? path : path.substr(sep + 1));
}

std::string CleanPath(PathStyle style, std::string_view path) {
  if (path.empty()) return ".";
  const size_t volumeSize = volumeLength(style, path);
  std::string volume(path.substr(0, volumeSize));
  for (char& c : volume) {
    if (isSeparator(style, c)) c = separatorOf(style);
  }
  const std::string_view rest = path.substr(volumeSize);
  // A share has no directory of its own to be relative to.
  const bool rooted = (!rest.empty() && isSeparator(style, rest[0])) || isShare(style, volume);
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !isSeparator(style, rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.emplace_back(part);
      }
      continue;
    }
    parts.emplace_back(part);
  }
  const std::string joined = Join(parts, std::string(1, separatorOf(style)));
  if (rooted) return volume + separatorOf(style) + joined;
  if (joined.empty()) return volume.empty() ? "." : volume;
  return volume + joined;
}

bool IsAbsolutePath(PathStyle style, std::string_view path) {
  const size_t volume = volumeLength(style, path);
  if (style == PathStyle::Windows && volume == 0) return false;  // "\x" is on the current drive
  if (isShare(style, path.substr(0, volume))) return true;
  return path.size() > volume && isSeparator(style, path[volume]);
}

std::string AbsPath(PathStyle style, std::string_view cwd, std::string_view path) {
  if (IsAbsolutePath(style, path)) return CleanPath(style, path);
  const size_t volume = volumeLength(style, path);
  const std::string_view cwdVolume = cwd.substr(0, volumeLength(style, cwd));
  if (volume == 0 && !path.empty() && isSeparator(style, path[0])) {
    return CleanPath(style, std::string(cwdVolume) + std::string(path));  // the root of the working drive
  }
  if (volume > 0) {
    // "D:x" is relative to a directory of D: that only the shell knows when
    // it is not the working one; the drive's root stands in for it.
    const std::string_view rest = path.substr(volume);
    if (ToLower(path.substr(0, volume)) != ToLower(cwdVolume)) {
      return CleanPath(style, JoinPath(style, path.substr(0, volume), rest));
    }
    return CleanPath(style, JoinPath(style, cwd, rest));
  }
  return CleanPath(style, JoinPath(style, cwd, path));
}

std::string JoinPath(std::string_view dir, std::string_view name) { return JoinPath(SystemPathStyle(), dir, name); }
std::string DirName(std::string_view path) { return DirName(SystemPathStyle(), path); }
std::string BaseName(std::string_view path) { return BaseName(SystemPathStyle(), path); }
std::string AbsPath(std::string_view cwd, std::string_view path) { return AbsPath(SystemPathStyle(), cwd, path); }
std::string CleanPath(std::string_view path) { return CleanPath(SystemPathStyle(), path); }
bool IsAbsolutePath(std::string_view path) { return IsAbsolutePath(SystemPathStyle(), path); }

std::string HiddenName(std::string_view name) {
  return name.starts_with('.') ? std::string(name) : "." + std::string(name);
}

}  // namespace base
