#include "base/signal_safe_removal.h"

#include <unistd.h>

namespace base {

void RemoveFileSignalSafe(const char* path) { ::unlink(path); }

}  // namespace base
