#include "base/windows/command_line.h"

#include <algorithm>

#include "base/fs.h"
#include "base/text.h"
#include "base/windows/win32.h"

namespace base {

namespace {

void appendQuoted(std::string& out, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    out += arg;
    return;
  }
  // Backslashes are plain characters except before a quote, where each
  // pair stands for one and a lone one makes the quote a character.
  out += '"';
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  out += '"';
}

bool isFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool startsWithoutShell(std::string_view extension) {
  const std::string ext = ToLower(extension);
  return ext == ".exe" || ext == ".com";
}

std::string extensionOf(std::string_view name) {
  const std::string base = BaseName(name);
  const size_t dot = base.rfind('.');
  return dot == std::string::npos ? "" : base.substr(dot);
}

}  // namespace

std::string QuoteCommandLine(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& arg : args) {
    if (!out.empty()) out += ' ';
    appendQuoted(out, arg);
  }
  return out;
}

std::optional<std::string> FindProgram(std::string_view name, std::string_view searchPath,
                                       std::string_view pathExtensions) {
  std::vector<std::string> extensions;
  for (const std::string& ext : Split(pathExtensions.empty() ? ".COM;.EXE" : pathExtensions, ";")) {
    if (!ext.empty()) extensions.push_back(ext);
  }
  const std::string given = extensionOf(name);
  const bool hasExtension = std::any_of(extensions.begin(), extensions.end(),
                                       [&](const std::string& ext) { return !given.empty() && EqualFold(ext, given); });
  // The first of the names for the file in dir that is there and starts.
  auto inDirectory = [&](const std::string& candidate) -> std::optional<std::string> {
    if (hasExtension) {
      if (startsWithoutShell(given) && isFile(candidate)) return candidate;
      return std::nullopt;
    }
    for (const std::string& ext : extensions) {
      if (startsWithoutShell(ext) && isFile(candidate + ext)) return candidate + ext;
    }
    return std::nullopt;
  };
  if (name.find_first_of("/\\:") != std::string_view::npos) return inDirectory(std::string(name));
  for (std::string dir : Split(searchPath, ";")) {
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
    if (dir.empty()) continue;
    if (std::optional<std::string> found = inDirectory(JoinPath(dir, name))) return found;
  }
  return std::nullopt;
}

}  // namespace base
