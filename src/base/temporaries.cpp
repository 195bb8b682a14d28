#include "base/temporaries.h"

#include <atomic>
#include <cstring>

#include "base/signal_safe_removal.h"

namespace base {
namespace {

// A handful of writes at a time at most (one per thread that writes).
constexpr int kTemporarySlots = 16;
constexpr size_t kMaxTemporaryPath = 4096;

enum : int { kSlotFree, kSlotFilling, kSlotKept };

// Fixed storage, so that the signal handler reads it without allocating
// or locking: a slot's path is read only while its state says kSlotKept.
struct temporarySlot {
  std::atomic<int> state{kSlotFree};
  char path[kMaxTemporaryPath];
};
temporarySlot temporarySlots[kTemporarySlots];

}  // namespace

TemporaryFile::TemporaryFile(const std::string& path) : slot_(-1) {
  if (path.size() >= kMaxTemporaryPath) return;
  for (int i = 0; i < kTemporarySlots; ++i) {
    int expected = kSlotFree;
    if (!temporarySlots[i].state.compare_exchange_strong(expected, kSlotFilling)) continue;
    std::memcpy(temporarySlots[i].path, path.c_str(), path.size() + 1);
    temporarySlots[i].state.store(kSlotKept, std::memory_order_release);
    slot_ = i;
    return;
  }
}

TemporaryFile::~TemporaryFile() {
  if (slot_ >= 0) temporarySlots[slot_].state.store(kSlotFree, std::memory_order_release);
}

void RemoveTemporaryFiles() {
  for (temporarySlot& s : temporarySlots) {
    if (s.state.load(std::memory_order_acquire) == kSlotKept) RemoveFileSignalSafe(s.path);
  }
}

}  // namespace base
