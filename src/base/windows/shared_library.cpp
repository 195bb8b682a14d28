#include "base/shared_library.h"

#include "base/windows/win32.h"

namespace base {

// Loaded for good: nothing frees a library, as the POSIX side keeps its
// mapped with RTLD_NODELETE.
Result<void*> OpenSharedLibrary(const std::string& soname) {
  HMODULE lib = LoadLibraryExW(Widen(soname).c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (lib == nullptr) return New(WindowsError(GetLastError()).Message());
  return static_cast<void*>(lib);
}

void* SharedLibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace base
