// Reading .zip release archives, on zlib's inflate: the same code on every
// system, so that a release for Windows opens alike wherever it is checked.
//
// The reader trusts none of the archive's numbers. It goes by the central
// directory, and takes an archive only when that directory, the record that
// ends it and every entry's local header agree and lie inside the bytes
// given: a single inconsistency refuses the archive whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace update::zip {

// One entry of an archive, as its central directory describes it.
struct Entry {
  std::string name;
  bool regular = false;  // a file's own bytes: not a directory, a link or a device
  uint64_t size = 0;     // the size the archive declares for its contents

  // Where and how its contents lie.
  uint16_t method = 0;  // 0: stored, 8: deflated
  uint32_t crc = 0;
  size_t dataOffset = 0;
  size_t compressedSize = 0;
};

// The entries of the archive held in data, in the central directory's
// order. Encrypted entries, compression methods other than stored and
// deflated, zip64 records and archives spread over several disks are
// refused.
base::Result<std::vector<Entry>> Entries(std::string_view data);

// The contents of e, an entry of data, checked against the size and CRC-32
// the archive declares: more than limit bytes is the tooLarge error under
// e's name, found while inflating at the latest.
base::Result<std::string> Read(std::string_view data, const Entry& e, size_t limit);

}  // namespace update::zip
