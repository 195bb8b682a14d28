// Shared libraries loaded by soname when a command first needs them.
#pragma once

#include <string>

#include "base/result.h"

namespace base {

// The library, resolved at once and kept mapped until the process ends
// (for handles that outlive everything else at exit); the error's message
// is the loader's reason.
Result<void*> OpenSharedLibrary(const std::string& soname);

// The address of the symbol name in library, or nullptr.
void* SharedLibrarySymbol(void* library, const char* name);

}  // namespace base
