#include "base/concurrently.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "base/latch_testing.h"

namespace base {
namespace {

TEST(Concurrently, RunsEveryPieceAtOnce) {
  // Each piece waits for all the others to start: run one after another,
  // they would never finish.
  testing::Latch started(3);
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
  testing::Latch secondFailed(1);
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

TEST(Concurrently, PiecesThatWaitForTheirOwnPiecesStillRunAtOnce) {
  // Nine inner pieces wait for one another while their three outer pieces
  // wait for them: run on a fixed number of threads, they would never finish.
  testing::Latch started(9);
  auto inner = [&] {
    started.arrive_and_wait();
    return Error();
  };
  auto outer = [&] { return Concurrently({inner, inner, inner}); };
  EXPECT_FALSE(Concurrently({outer, outer, outer}));
}

TEST(Concurrently, ReusesItsThreadsFromCallToCall) {
  // Forty pieces handed out over twenty calls: a thread started per piece
  // would make forty threads; reused ones make a handful (a call may find a
  // thread still finishing the last call's piece and start one more).
  std::mutex mu;
  std::set<std::thread::id> threads;
  const std::thread::id caller = std::this_thread::get_id();
  auto piece = [&] {
    std::lock_guard lock(mu);
    if (std::this_thread::get_id() != caller) threads.insert(std::this_thread::get_id());
    return Error();
  };
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(Concurrently({piece, piece, piece}));
  EXPECT_LE(threads.size(), 8u);
}

// Every piece of a run, nested runs' pieces on other threads too, works
// for the outermost call's run; each call from outside is a run of its own.
TEST(Concurrently, PiecesKnowTheRunTheyWorkFor) {
  EXPECT_EQ(ConcurrentRun(), 0u);
  std::mutex mu;
  std::set<uint64_t> seen;
  auto note = [&] {
    std::lock_guard lock(mu);
    seen.insert(ConcurrentRun());
    return Error();
  };
  auto nested = [&] { return Concurrently({note, note, note}); };
  for (int run = 0; run < 2; ++run) EXPECT_FALSE(Concurrently({note, nested, nested}));
  EXPECT_EQ(ConcurrentRun(), 0u);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen.contains(0));
}

}  // namespace
}  // namespace base
