/*
 * Finds one archive's digest by walking the checksum list line by line and splitting each line
 * into fields. Lines and fields are views into the caller's list; only the returned digest is a
 * copy.
 */
#include "cli/update/checksums.h"

#include <vector>

#include "base/text.h"

namespace update {

namespace {

// The line's fields, separated by runs of white space.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  // npos means that no field is open. For "ab  c" a field opens at 0, closes at 2, and the next
  // opens at 4 and is closed after the loop.
  size_t start = std::string_view::npos;
  for (size_t i = 0; i < line.size();) {
    size_t size = 1;
    const bool space = base::IsSpace(base::DecodeRune(line, i, &size));
    if (space && start != std::string_view::npos) {
      out.push_back(line.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += size;
  }
  if (start != std::string_view::npos) out.push_back(line.substr(start));
  return out;
}

}  // namespace

std::optional<std::string> lookupSum(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const size_t end = list.find('\n');
    const std::string_view line = list.substr(0, end);
    // An emptied list ends the loop, so a last line without a line feed is still examined.
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);

    const std::vector<std::string_view> f = fields(line);
    if (f.size() != 2) continue;
    std::string_view file = f[1];
    // Only one "*" is dropped, so "**x" does not match "x".
    if (file.starts_with('*')) file.remove_prefix(1);
    if (file == name && f[0].size() == 64) return base::ToLower(f[0]);
  }
  return std::nullopt;
}

}  // namespace update
