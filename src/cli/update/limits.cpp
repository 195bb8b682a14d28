/*
 * Reads a stream into memory under a size limit and words the error for going over it.
 */
#include "cli/update/limits.h"

#include <algorithm>

namespace update {

base::Error tooLarge(std::string_view name, size_t limit) {
  return base::New(std::string(name) + ": larger than " + std::to_string(limit) + " bytes");
}

base::Result<std::string> readLimited(base::Reader& r, size_t limit, std::string_view name) {
  std::string out;
  constexpr size_t kChunk = 64 << 10;
  // With a limit of 10 at most 11 bytes are asked for: ten bytes followed by an end of input
  // return, while an eleventh ends the loop and gives tooLarge.
  while (out.size() <= limit) {
    const size_t at = out.size();
    const size_t want = std::min(kChunk, limit + 1 - at);
    out.resize(at + want);
    const base::Result<size_t> n = r.Read(out.data() + at, want);
    if (!n.ok()) return base::Wrap(n.error(), std::string(name) + ": " + n.error().Message());
    out.resize(at + *n);
    if (*n == 0) return out;
  }
  return tooLarge(name, limit);
}

}  // namespace update
