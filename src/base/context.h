// Context carries cancellation and deadlines to every request and wait of a
// command. It is a cheap shared handle; copies see the same state. A child
// is done when it is cancelled, when its deadline passes, or when its
// parent is done.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "base/error.h"

namespace base {

using Clock = std::chrono::steady_clock;

// The sentinel errors of a finished context ("context canceled",
// "context deadline exceeded").
const Error& ErrCanceled();
const Error& ErrDeadlineExceeded();

class Context {
 public:
  Context();  // the background context: never done

  bool Done() const { return static_cast<bool>(Err()); }
  // ErrCanceled or ErrDeadlineExceeded once done, else no error.
  Error Err() const;
  // The earliest deadline of this context and its ancestors.
  std::optional<Clock::time_point> Deadline() const;

  // Waits for d, or until the context is done; false when it ended early.
  bool Sleep(Clock::duration d) const;

  Context WithCancel() const;
  Context WithDeadline(Clock::time_point deadline) const;
  Context WithTimeout(Clock::duration d) const { return WithDeadline(Clock::now() + d); }
  // A context that is done when flag becomes true (used for signals).
  Context WithFlag(const std::atomic<bool>* flag) const;

  // Cancels this context (and so every context derived from it).
  void Cancel() const;

 private:
  struct State;
  explicit Context(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace base
