// Fuzzes taking the executable out of a downloaded archive: the first byte
// picks .tar.gz or .zip, the rest is the archive. Whatever the archive
// holds, the result stays within the size limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/update/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr size_t kLimit = 1 << 20;
  const std::string_view archive(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* name = (data[0] & 1) != 0 ? "ruvelo_v1.0.0_windows_amd64.zip" : "ruvelo_v1.0.0_linux_amd64.tar.gz";
  const char* executable = (data[0] & 1) != 0 ? "ruvelo.exe" : "ruvelo";
  base::Result<std::string> out = update::extract(name, archive, executable, kLimit);
  if (out.ok() && out->size() > kLimit) std::abort();
  return 0;
}
