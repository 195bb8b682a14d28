// The release checksum list: "<sha256 hex>  <archive name>" per line, as
// the common checksum tool writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace update {

// The digest listed for name, in lower case: the first line of exactly two
// fields whose second (without a leading "*", the binary-mode marker)
// equals name and whose first is 64 characters long.
std::optional<std::string> lookupSum(std::string_view list, std::string_view name);

}  // namespace update
