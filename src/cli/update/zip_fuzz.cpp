// Fuzzes the zip reader on whole archives. Whatever the archive's numbers
// say, every entry it gives lies inside the input, and every entry read
// comes out at its declared size and within the size limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli/update/archive.h"
#include "cli/update/zip.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kLimit = 1 << 20;
  const std::string_view archive(reinterpret_cast<const char*>(data), size);
  const base::Result<std::vector<update::zip::Entry>> entries = update::zip::Entries(archive);
  if (entries.ok()) {
    for (const update::zip::Entry& e : *entries) {
      check(e.dataOffset <= size && e.compressedSize <= size - e.dataOffset);
      const base::Result<std::string> bytes = update::zip::Read(archive, e, kLimit);
      check(!bytes.ok() || (bytes->size() == e.size && bytes->size() <= kLimit));
    }
  }
  const base::Result<std::string> exe = update::extract("r.zip", archive, "ruvelo.exe", kLimit);
  check(!exe.ok() || (entries.ok() && exe->size() <= kLimit));
  return 0;
}
