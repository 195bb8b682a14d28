#include "base/heap.h"

namespace base {

// Nothing to do on Windows: its process heap (the low-fragmentation heap
// from Windows 7 on) keeps freed blocks for reuse and does not hand memory
// back as glibc's trimming does, and large pages need a privilege
// (SeLockMemoryPrivilege) that an ordinary user's process does not hold.
void PrepareHeapForLargeInput() {}

}  // namespace base
