/*
 * Loads libarchive at run time and hands out a table of its functions, filled by open and kept by
 * Load.
 */
#include "cli/update/posix/libarchive.h"

#include <string>

#include "base/shared_library.h"

namespace update::libarchive {

namespace {

base::Result<const Functions*> open() {
  // The library the headers belong to.
  const base::Result<void*> opened = base::OpenSharedLibrary("libarchive.so.13");
  if (!opened.ok()) return base::New("cannot load libarchive: " + opened.error().Message());
  void* lib = *opened;
  // Static because callers keep a pointer to it after open returns.
  static Functions functions;
  Functions* f = &functions;
#define RUVELO_LIBARCHIVE_RESOLVE(name)                                                             \
  f->name = reinterpret_cast<decltype(f->name)>(base::SharedLibrarySymbol(lib, "archive_" #name));  \
  if (f->name == nullptr) return base::New("cannot load libarchive: it lacks archive_" #name);
  // Expands to one lookup per listed name, read_new as "archive_read_new"; the first one missing
  // returns from open.
  RUVELO_LIBARCHIVE_FUNCTIONS(RUVELO_LIBARCHIVE_RESOLVE)
#undef RUVELO_LIBARCHIVE_RESOLVE
  return static_cast<const Functions*>(f);
}

}  // namespace

base::Result<const Functions*> Load() {
  // Initialized once, even with concurrent callers. A failure is kept too, so later calls return
  // the same error without retrying.
  static const base::Result<const Functions*> loaded = open();
  return loaded;
}

}  // namespace update::libarchive
