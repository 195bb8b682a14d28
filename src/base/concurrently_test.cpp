#include "base/concurrently.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

namespace base {
namespace {

TEST(Concurrently, RunsEveryPieceAtOnce) {
  // Each piece waits for all the others to start: run one after another,
  // they would never finish.
  std::latch started(3);
  std::atomic<int> ran = 0;
  auto piece = [&] {
    started.arrive_and_wait();
    ++ran;
    return Error();
  };
  EXPECT_FALSE(Concurrently({piece, piece, piece}));
  EXPECT_EQ(ran, 3);
}

TEST(Concurrently, ReportsTheFirstFailureInTheOrderGiven) {
  // The second piece fails at once; the first fails only after it, and is
  // still the failure reported. The last piece runs even so.
  std::latch secondFailed(1);
  bool lastRan = false;
  const Error e = Concurrently({
      [&] {
        secondFailed.wait();
        return New("first");
      },
      [&] {
        secondFailed.count_down();
        return New("second");
      },
      [&] {
        lastRan = true;
        return Error();
      },
  });
  EXPECT_EQ(e.Message(), "first");
  EXPECT_TRUE(lastRan);
  EXPECT_FALSE(Concurrently({}));
}

}  // namespace
}  // namespace base
