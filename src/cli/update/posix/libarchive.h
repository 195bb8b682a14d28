// libarchive, loaded when the first release archive is opened rather than
// when ruvelo starts: it and the compression, XML and Unicode libraries it
// pulls in take longer to map than a short command takes to run.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include "base/result.h"

namespace update::libarchive {

// The libarchive functions the updater calls, each under its name without
// the "archive_" prefix.
#define RUVELO_LIBARCHIVE_FUNCTIONS(X)                                                                              \
  X(read_new) X(read_free) X(read_support_filter_gzip)                                                               \
  X(read_support_format_tar) X(read_open_memory) X(filter_code) X(read_next_header) X(read_data) X(error_string)    \
  X(entry_filetype) X(entry_hardlink) X(entry_pathname) X(entry_size_is_set) X(entry_size)

struct Functions {
#define RUVELO_LIBARCHIVE_MEMBER(name) decltype(&archive_##name) name = nullptr;
  RUVELO_LIBARCHIVE_FUNCTIONS(RUVELO_LIBARCHIVE_MEMBER)
#undef RUVELO_LIBARCHIVE_MEMBER
};

// The library, loaded once per process, or why it could not be loaded.
base::Result<const Functions*> Load();

}  // namespace update::libarchive
