/*
 * Checks, with a real thread and clock, that the end of a context is seen through derived ones and
 * cuts a wait short.
 */
#include "base/context.h"

#include <gtest/gtest.h>

#include <thread>

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(Context, CancellationReachesChildrenAndEndsSleeps) {
  const Context root = Context().WithCancel();
  const Context child = root.WithTimeout(1h);
  EXPECT_FALSE(child.Done());
  std::thread canceller([&] {
    std::this_thread::sleep_for(30ms);
    root.Cancel();
  });
  const auto start = Clock::now();
  // The child sleeps on its own condition variable, so the cancellation of root reaches it through
  // polling; the 5 s bound below leaves room for a slow machine.
  EXPECT_FALSE(child.Sleep(10s));
  canceller.join();
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_TRUE(child.Err().Is(ErrCanceled()));
  EXPECT_EQ(child.Err().Message(), "context canceled");
}

TEST(Context, DeadlinesAndFlags) {
  const Context ctx = Context().WithTimeout(20ms);
  EXPECT_TRUE(ctx.Deadline().has_value());
  EXPECT_FALSE(ctx.Sleep(10s));
  EXPECT_TRUE(ctx.Err().Is(ErrDeadlineExceeded()));

  std::atomic<bool> flag{false};
  // The flag sits on the parent node, so the child can find it only by walking up.
  const Context signalled = Context().WithFlag(&flag).WithCancel();
  EXPECT_TRUE(signalled.Sleep(1ms));
  flag = true;
  EXPECT_TRUE(signalled.Err().Is(ErrCanceled()));
}

}  // namespace
}  // namespace base
