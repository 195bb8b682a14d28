/*
 * Keeps each context as a node linked to its parent, so deriving one adds a node and leaves the
 * parent untouched. Err walks from the node up to the root on each call, and nothing is pushed
 * down to children. Sleep combines that walk with the node's own condition variable, which Cancel
 * notifies.
 */
#include "base/context.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace base {

// Waits poll in short slices so that a cancellation that cannot notify (a
// signal handler setting a flag) is seen within this time.
static constexpr auto kPollSlice = std::chrono::milliseconds(20);

// A child shares ownership of its parent, so ancestors live as long as anything derived from them.
// The flag is only borrowed and must outlive every context that can reach this node.
struct Context::State {
  std::shared_ptr<State> parent;
  std::optional<Clock::time_point> deadline;
  const std::atomic<bool>* flag = nullptr;
  std::atomic<bool> cancelled{false};
  std::mutex mu;
  std::condition_variable cv;
};

const Error& ErrCanceled() {
  static const Error e = New("context canceled");
  return e;
}

const Error& ErrDeadlineExceeded() {
  static const Error e = New("context deadline exceeded");
  return e;
}

Context::Context() : state_(std::make_shared<State>()) {}

// The nearest node decides: a child past its own deadline reports that even when its parent was
// cancelled. Within one node, cancellation comes before the deadline.
Error Context::Err() const {
  for (const State* s = state_.get(); s != nullptr; s = s->parent.get()) {
    if (s->cancelled.load(std::memory_order_acquire)) return ErrCanceled();
    if (s->flag != nullptr && s->flag->load(std::memory_order_acquire)) return ErrCanceled();
    if (s->deadline && Clock::now() >= *s->deadline) return ErrDeadlineExceeded();
  }
  return Error();
}

std::optional<Clock::time_point> Context::Deadline() const {
  std::optional<Clock::time_point> earliest;
  for (const State* s = state_.get(); s != nullptr; s = s->parent.get()) {
    if (s->deadline && (!earliest || *s->deadline < *earliest)) earliest = s->deadline;
  }
  return earliest;
}

bool Context::Sleep(Clock::duration d) const {
  const auto until = Clock::now() + d;
  std::unique_lock lock(state_->mu);
  while (true) {
    if (Done()) return false;
    const auto now = Clock::now();
    if (now >= until) return true;
    // Cancelling this node wakes the wait at once; cancelling an ancestor notifies only the
    // ancestor's condition variable, so it is noticed at the next slice. With 50 ms to go, the
    // waits are about 20, 20 and 10 ms.
    state_->cv.wait_for(lock, std::min<Clock::duration>(until - now, kPollSlice));
  }
}

Context Context::WithCancel() const {
  auto s = std::make_shared<State>();
  s->parent = state_;
  return Context(std::move(s));
}

Context Context::WithDeadline(Clock::time_point deadline) const {
  auto s = std::make_shared<State>();
  s->parent = state_;
  s->deadline = deadline;
  return Context(std::move(s));
}

Context Context::WithFlag(const std::atomic<bool>* flag) const {
  auto s = std::make_shared<State>();
  s->parent = state_;
  s->flag = flag;
  return Context(std::move(s));
}

void Context::Cancel() const {
  state_->cancelled.store(true, std::memory_order_release);
  // A sleeper holds mu from its Done test until the wait releases it. Taking mu here means it
  // either saw the store above or is already waiting for the notification.
  std::lock_guard lock(state_->mu);
  state_->cv.notify_all();
}

}  // namespace base
