/*
 * Opens libcurl at run time and fills one static table of function pointers, through which the
 * engine makes its libcurl calls. Load() has this done on its first call, and open() stops at the
 * first step that fails.
 */
#include "client/posix/libcurl.h"

#include <string>

#include "base/shared_library.h"

namespace client::libcurl {

namespace {

base::Result<const Functions*> open() {
  // The library the headers belong to, kept mapped for handles that
  // outlive everything else at exit.
  const base::Result<void*> opened = base::OpenSharedLibrary("libcurl.so.4");
  if (!opened.ok()) return base::New("cannot load libcurl: " + opened.error().Message());
  void* lib = *opened;
  static Functions functions;
  Functions* f = &functions;
#define RUVELO_LIBCURL_RESOLVE(name)                                                                \
  f->name = reinterpret_cast<decltype(f->name)>(base::SharedLibrarySymbol(lib, "curl_" #name));     \
  if (f->name == nullptr) return base::New("cannot load libcurl: it lacks curl_" #name);
  // Expands to one lookup per listed function, easy_init becoming curl_easy_init; a missing one
  // returns from open() itself, before global_init runs.
  RUVELO_LIBCURL_FUNCTIONS(RUVELO_LIBCURL_RESOLVE)
#undef RUVELO_LIBCURL_RESOLVE
  if (const CURLcode code = f->global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    return base::New(std::string("cannot initialise libcurl: ") + f->easy_strerror(code));
  }
  return static_cast<const Functions*>(f);
}

}  // namespace

base::Result<const Functions*> Load() {
  // A failure is kept as well, so later calls get the same error without another try.
  static const base::Result<const Functions*> loaded = open();
  return loaded;
}

}  // namespace client::libcurl
