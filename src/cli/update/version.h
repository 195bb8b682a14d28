// Release versions: "v" and a semantic version (v1.2.3, v1.3.0-rc.1,
// v1.2.3+dirty), ordered by semantic-version precedence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace update {

struct version {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // empty without a "-" part
  std::string build;                    // the metadata after "+", never compared
};

// The version that text spells, or nothing when it is not one.
std::optional<version> parse(std::string_view text);

// Whether text is a release version: it parses and has no build metadata.
bool Valid(std::string_view text);

// "<quoted text> is not a release version like v1.2.3".
base::Error NotAReleaseVersion(std::string_view text);

// -1, 0 or 1 as a orders before, with or after b. A text that parses is
// greater than one that does not; two that do not compare byte-wise.
int Compare(std::string_view a, std::string_view b);

// Orders two pre-release identifiers: numeric ones by value (of any
// length), before non-numeric ones, which compare byte-wise.
int cmpIdentifier(std::string_view x, std::string_view y);

}  // namespace update
