/*
 * Reads one typed answer from a reader, stopping at a line feed, the end of the input or a
 * failure.
 */
#include "cli/console.h"

namespace cli {

base::Result<std::optional<std::string>> readLine(base::Reader& r) {
  std::string line;
  char c;
  while (true) {
    base::Result<size_t> n = r.Read(&c, 1);
    if (!n.ok()) return n.error();
    if (*n == 0) {
      // A bare line feed gives "" instead, through the break below.
      if (line.empty()) return std::optional<std::string>();
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  return std::optional<std::string>(std::move(line));
}

}  // namespace cli
