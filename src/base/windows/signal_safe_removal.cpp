#include "base/signal_safe_removal.h"

#include "base/windows/win32.h"

namespace base {

// Converted on the stack: the list's paths are at most 4096 bytes, and no
// UTF-8 text has more UTF-16 units than bytes.
void RemoveFileSignalSafe(const char* path) {
  wchar_t wide[4097];
  const int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, sizeof wide / sizeof wide[0]);
  if (n > 0) DeleteFileW(wide);
}

}  // namespace base
