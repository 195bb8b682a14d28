#include "base/shared_library.h"

#include <dlfcn.h>

namespace base {

Result<void*> OpenSharedLibrary(const std::string& soname) {
  void* lib = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (lib == nullptr) return New(dlerror());
  return lib;
}

void* SharedLibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace base
