#include "base/fd_stream.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <chrono>
#include <thread>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "base/temporaries.h"

namespace base {
namespace {

using namespace std::chrono_literals;

struct Pipe {
#ifdef _WIN32
  Pipe() { EXPECT_EQ(_pipe(fds, 4096, _O_BINARY), 0); }
#else
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
#endif
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void closeEnd(int i) {
    ::close(fds[i]);
    fds[i] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(FdReader, ACancelledContextEndsAReadThatWaits) {
  Pipe p;
  const Context ctx = Context().WithCancel();
  FdReader in(p.fds[0], ctx);
  ASSERT_EQ(::write(p.fds[1], "ab", 2), 2);
  char buf[8];
  Result<size_t> n = in.Read(buf, sizeof buf);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(std::string(buf, *n), "ab");

  // Nothing more comes and the writer stays: only the cancellation ends
  // the wait, whatever thread it comes from.
  std::thread canceller([&] {
    std::this_thread::sleep_for(50ms);
    ctx.Cancel();
  });
  const auto start = Clock::now();
  n = in.Read(buf, sizeof buf);
  canceller.join();
  ASSERT_FALSE(n.ok());
  EXPECT_TRUE(n.error().Is(ErrCanceled()));
  EXPECT_LT(Clock::now() - start, 2s);

  // The end of input is still an end once the writer is gone.
  p.closeEnd(1);
  n = FdReader(p.fds[0]).Read(buf, sizeof buf);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 0u);
}

TEST(FdWriter, AFailureNamesTheStream) {
#ifdef SIGPIPE
  signal(SIGPIPE, SIG_IGN);  // a closed pipe fails the write instead of ending the test
#endif
  Pipe p;
  p.closeEnd(0);
  Error e = FdWriter(p.fds[1], "stdout").Write("x");
  EXPECT_EQ(e.Message(), "write stdout: broken pipe");
  EXPECT_TRUE(IsOSError(e, EPIPE));
  EXPECT_EQ(FdWriter(p.fds[1]).Write("x").Message(), "broken pipe");
}

TEST(TemporaryFiles, OnlyThoseStillListedAreRemoved) {
  const std::string dir = testing::TempDir();
  const std::string listed = JoinPath(dir, ".listed"), released = JoinPath(dir, ".released");
  testing::WriteTextFile(listed, "x");
  testing::WriteTextFile(released, "x");
  {
    const TemporaryFile keep(listed);
    { const TemporaryFile gone(released); }
    RemoveTemporaryFiles();
  }
  EXPECT_EQ(testing::DirEntries(dir), std::vector<std::string>{".released"});
}

}  // namespace
}  // namespace base
