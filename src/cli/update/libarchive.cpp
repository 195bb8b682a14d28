/*
 * Loads libarchive at run time and fills a table of its functions, which Load hands out to
 * callers.
 */
#include "cli/update/libarchive.h"

#include <dlfcn.h>

#include <string>

namespace update::libarchive {

namespace {

base::Result<const Functions*> open() {
  // The library the headers belong to.
  void* lib = dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (lib == nullptr) return base::New(std::string("cannot load libarchive: ") + dlerror());
  // Static, because the returned pointer must outlive this call.
  static Functions functions;
  Functions* f = &functions;
#define RUVELO_LIBARCHIVE_RESOLVE(name)                                                      \
  f->name = reinterpret_cast<decltype(f->name)>(dlsym(lib, "archive_" #name));               \
  if (f->name == nullptr) return base::New("cannot load libarchive: it lacks archive_" #name);
  // One missing function fails the whole load, so a caller given the table can use any entry
  // without a null check.
  RUVELO_LIBARCHIVE_FUNCTIONS(RUVELO_LIBARCHIVE_RESOLVE)
#undef RUVELO_LIBARCHIVE_RESOLVE
  return static_cast<const Functions*>(f);
}

}  // namespace

base::Result<const Functions*> Load() {
  // Initialized once, even with several threads calling; a failure is kept too and not retried.
  static const base::Result<const Functions*> loaded = open();
  return loaded;
}

}  // namespace update::libarchive
