#include "base/concurrently.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace base {
namespace {

// Threads kept for the process's lifetime and reused by every call, so a
// command's later waves start no threads of their own. A piece of work
// never waits for a free thread: when every thread is busy (a piece may be
// waiting for work it handed out itself), another one starts. The threads
// are kept rather than detached: under Wine, a detached std::thread
// sometimes never runs.
class Workers {
 public:
  void Run(std::function<void()> task) {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(task));
    if (queue_.size() > idle_) threads_.emplace_back([this] { serve(); });
    ready_.notify_one();
  }

 private:
  void serve() {
    std::unique_lock lock(mu_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [&] { return !queue_.empty(); });
      --idle_;
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;  // threads waiting for work
};

// Never destroyed: its threads wait for work until the process ends.
Workers& workers() {
  static auto* pool = new Workers;
  return *pool;
}

thread_local uint64_t currentRun = 0;

// Makes the thread work for run until it goes out of scope.
class workingFor {
 public:
  explicit workingFor(uint64_t run) : saved_(currentRun) { currentRun = run; }
  ~workingFor() { currentRun = saved_; }
  workingFor(const workingFor&) = delete;
  workingFor& operator=(const workingFor&) = delete;

 private:
  uint64_t saved_;
};

uint64_t newRun() {
  static std::atomic<uint64_t> last = 0;
  return ++last;
}

// The outcomes of the pieces handed to other threads, and the wait for them.
struct Outcomes {
  explicit Outcomes(size_t n) : errors(n), left(n) {}
  std::mutex mu;
  std::condition_variable finished;
  std::vector<Error> errors;
  size_t left;
};

}  // namespace

Error Concurrently(std::vector<std::function<Error()>> work) {
  if (work.empty()) return Error();
  const workingFor run(currentRun != 0 ? currentRun : newRun());
  // The first piece runs on the calling thread, which would only wait.
  Outcomes rest(work.size() - 1);
  for (size_t i = 1; i < work.size(); ++i) {
    workers().Run([&rest, &piece = work[i], i, id = currentRun] {
      Error e;
      {
        const workingFor pieceRun(id);
        e = piece();
      }
      std::lock_guard lock(rest.mu);
      rest.errors[i - 1] = std::move(e);
      if (--rest.left == 0) rest.finished.notify_all();
    });
  }
  Error first = work[0]();
  std::unique_lock lock(rest.mu);
  rest.finished.wait(lock, [&] { return rest.left == 0; });
  for (Error& e : rest.errors) {
    if (!first) first = std::move(e);
  }
  return first;
}

uint64_t ConcurrentRun() { return currentRun; }

}  // namespace base
