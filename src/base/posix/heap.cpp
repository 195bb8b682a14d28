#include "base/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace base {

namespace {

constexpr int kMiB = 1 << 20;
constexpr uintptr_t kHugePage = 2 << 20;
// The largest block glibc lets come from the heap rather than a mapping
// of its own.
constexpr int kLargestHeapBlock = 32 * kMiB;
// The heap made ready: more than a report of 50 MB needs.
constexpr int kReserved = 128 * kMiB;

}  // namespace

// Every page a process touches for the first time costs a page fault, and
// in a virtual machine (where build pipelines run) each costs about ten
// microseconds: parsing a 20 MB report spent more time in faults than in
// parsing. Three things cut them:
//  - glibc maps each block above 128 KiB apart and unmaps it when freed, so
//    a list that doubles as it grows faults in fresh pages every time;
//    from the heap, the freed blocks are reused instead;
//  - with trimming above the reservation, memory freed at the top of the
//    heap is kept rather than given back and faulted in again;
//  - huge pages bring 2 MiB per fault instead of 4 KiB. The kernel gives
//    them only to memory advised so, and the advice holds for the range
//    advised, not for what the heap grows into later; so the heap is grown
//    once by kReserved (a padded allocation), the new range advised, and the
//    allocation freed back into the heap's free top.
void PrepareHeapForLargeInput() {
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, 2 * kReserved);
  mallopt(M_TOP_PAD, kReserved);
  void* probe = std::malloc(kMiB);
  mallopt(M_TOP_PAD, 0);
  if (probe == nullptr) return;
  const auto start = (reinterpret_cast<uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  // Only a heap that grew in place is the range to advise: an allocator
  // that is not glibc's, or a heap that had to move to a mapping, is left
  // as it is.
  if (start < end && end - start <= uintptr_t{kReserved} + kMiB + kHugePage) {
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
  std::free(probe);
}

}  // namespace base
