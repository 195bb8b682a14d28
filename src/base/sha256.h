// SHA-256 digests as release checksum lists and exported documents give them.
#pragma once

#include <string>
#include <string_view>

namespace base {

// The SHA-256 digest of data: its 32 bytes, and as 64 lower-case hex digits.
std::string SHA256(std::string_view data);
std::string SHA256Hex(std::string_view data);

}  // namespace base
