/*
 * Runs a StdioTransport against in-memory streams and checks the events next returns, the bytes
 * send writes and the way a failed write comes back. The writers defined here replace an output
 * that is slow or broken. Tests declare the streams before the transport, since it holds
 * references to them and must be destroyed first.
 */
#include "cli/mcp/stdio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "base/io_testing.h"

namespace mcp {
namespace {

using base::testing::TrickleReader;

// Writes byte by byte, giving other threads every chance to cut in.
class SlowWriter final : public base::Writer {
 public:
  base::Error Write(std::string_view data) override {
    for (const char c : data) {
      {
        // Locking per byte, not per call, lets overlapping calls mix their text, so only the
        // transport's own lock can keep lines whole.
        std::lock_guard lock(mu_);
        text_ += c;
      }
      std::this_thread::yield();
    }
    return {};
  }
  std::string text() {
    std::lock_guard lock(mu_);
    return text_;
  }

 private:
  std::mutex mu_;
  std::string text_;
};

class FailingWriter final : public base::Writer {
 public:
  explicit FailingWriter(int err) : err_(err) {}
  base::Error Write(std::string_view) override { return base::SystemError(err_); }

 private:
  int err_;
};

// Collects events up to and including the first that is neither line nor tooLong. The context is
// never cancelled, so the input has to end.
std::vector<StdioTransport::Event> drain(StdioTransport& t) {
  std::vector<StdioTransport::Event> events;
  const base::Context ctx;
  while (true) {
    events.push_back(t.next(ctx));
    if (events.back().kind != StdioTransport::Event::line && events.back().kind != StdioTransport::Event::tooLong) {
      return events;
    }
  }
}

TEST(StdioTransport, SplitsLinesAcrossReadsAndDropsOverlongOnes) {
  // With a limit of 32, the 33 y's are one byte too many; "last" has no line end and must still
  // arrive.
  TrickleReader in("first\n\n" + std::string(40, 'x') + "\nsecond\n" + std::string(33, 'y') + "\nlast", 7);
  base::StringWriter out;
  StdioTransport t(in, out, 32);
  const std::vector<StdioTransport::Event> events = drain(t);
  std::vector<std::string> seen;
  for (const auto& e : events) {
    seen.push_back(e.kind == StdioTransport::Event::line      ? "line:" + e.text
                   : e.kind == StdioTransport::Event::tooLong ? "too long"
                   : e.kind == StdioTransport::Event::end     ? "end"
                                                              : "other");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"line:first", "line:", "too long", "line:second", "too long", "line:last",
                                            "end"}));
}

TEST(StdioTransport, WritesEachMessageAsOneWholeLine) {
  base::StringReader in("");
  SlowWriter out;
  {
    StdioTransport t(in, out);
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i) {
      senders.emplace_back([&t, i] {
        for (int n = 0; n < 20; ++n) t.send(std::string(30, static_cast<char>('a' + i)));
      });
    }
    for (std::thread& s : senders) s.join();
  }
  const std::string text = out.text();
  size_t lines = 0;
  // A whole line is 30 equal letters plus its line end, 31 bytes; 4 senders with 20 messages each
  // give 80.
  for (size_t at = 0; at < text.size(); at += 31, ++lines) {
    const std::string line = text.substr(at, 31);
    EXPECT_EQ(line, std::string(30, line[0]) + "\n");
  }
  EXPECT_EQ(lines, 80u);
}

TEST(StdioTransport, AClosedOutputEndsTheSessionAndOtherWriteFailuresAreErrors) {
  for (const int err : {EPIPE, EIO}) {
    base::StringReader in("");
    FailingWriter out(err);
    StdioTransport t(in, out);
    // The failure is stored before send returns, and next looks at it before the queue, so an end
    // event already queued from the empty input cannot hide it.
    t.send("{}");
    const StdioTransport::Event e = t.next(base::Context());
    if (err == EPIPE) {
      EXPECT_EQ(e.kind, StdioTransport::Event::end);
    } else {
      EXPECT_EQ(e.kind, StdioTransport::Event::failed);
      EXPECT_TRUE(base::IsOSError(e.err, EIO));
    }
  }
}

}  // namespace
}  // namespace mcp
