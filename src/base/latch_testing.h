// A latch for tests that make threads wait for one another. std::latch
// would do, but the C++ library of MinGW-w64's GCC 12 builds it on an
// atomic wait that, without the futex it has on Linux, sometimes misses
// the wake-up: a Windows test then waits for ever.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace base::testing {

class Latch {
 public:
  explicit Latch(std::ptrdiff_t count) : count_(count) {}

  void count_down() {
    std::lock_guard lock(mutex_);
    if (count_ > 0 && --count_ == 0) zero_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    zero_.wait(lock, [&] { return count_ == 0; });
  }
  void arrive_and_wait() {
    count_down();
    wait();
  }

 private:
  std::mutex mutex_;
  std::condition_variable zero_;
  std::ptrdiff_t count_;
};

}  // namespace base::testing
