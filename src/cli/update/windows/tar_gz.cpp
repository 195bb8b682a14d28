// Windows has no build of the archive library, and its releases are .zip
// archives (zip.h), so it has no .tar.gz reader.
#include "cli/update/tar_gz.h"

namespace update {

base::Result<std::optional<std::string>> extractTarGz(std::string_view, std::string_view, size_t) {
  return base::New(".tar.gz archives cannot be read on this system");
}

}  // namespace update
