// The heap of a command about to read a large input in one go.
#pragma once

namespace base {

// Readies the main heap for a command that builds tens of megabytes from
// one input (a test report of many thousand results): blocks of any size
// below 32 MiB come from the heap and are reused once freed, freed memory
// stays with the process, and the next 128 MiB of heap are advised to use
// huge pages. Only address space is taken; memory is used as it is
// touched. Where the allocator or the kernel offers none of this, nothing
// changes. Call it before the reading, from the thread that does it.
void PrepareHeapForLargeInput();

}  // namespace base
