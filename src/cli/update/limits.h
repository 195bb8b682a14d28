// Size limits on everything taken from the release site, so a damaged or
// hostile site cannot make the program hold unbounded data in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/io.h"
#include "base/result.h"

namespace update {

inline constexpr size_t kMaxRecordBytes = 64 << 10;  // a release record or checksum list
inline constexpr size_t kMaxSignatureBytes = 4 << 10;  // a checksum list's signature file
inline constexpr size_t kMaxArchiveBytes = 100 << 20;
inline constexpr size_t kMaxExecutableBytes = 200 << 20;  // once extracted

// "<name>: larger than <limit> bytes".
base::Error tooLarge(std::string_view name, size_t limit);

// Reads r to its end, but never more than limit + 1 bytes: more than limit
// is the tooLarge error, a read failure "<name>: <cause>".
base::Result<std::string> readLimited(base::Reader& r, size_t limit, std::string_view name);

}  // namespace update
