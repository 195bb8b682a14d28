// Reading .tar.gz release archives, with the system's archive library
// where it has one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace update {

// The bytes of the first regular file whose last path element is
// executable in the .tar.gz archive held in data, or none when it has no
// such file. Every entry up to that file has passed checkEntryPath
// (archive.h); the file's size is limited as readLimited limits it.
base::Result<std::optional<std::string>> extractTarGz(std::string_view data, std::string_view executable,
                                                      size_t limit);

}  // namespace update
