// The transport of an MCP server run as a child process: messages arrive
// as lines on one stream and leave as lines on another. Reading runs on a
// thread of its own, so the server can notice a cancelled context (an
// interrupt) while the peer sends nothing; writing is serialised, so the
// answers of concurrent calls never interleave.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/context.h"
#include "base/error.h"
#include "base/io.h"

namespace mcp {

// Lines longer than this are refused unread: a whole test report or a
// document body sent as an argument fits, while a peer cannot make the
// server hold an endless line.
inline constexpr size_t kMaxLine = 16 << 20;

class StdioTransport {
 public:
  // The input must stay readable for as long as the process runs: when the
  // session ends while a read is blocked (an interrupt while the peer is
  // silent), the reading thread is left behind in that read.
  StdioTransport(base::Reader& in, base::Writer& out, size_t maxLine = kMaxLine);
  ~StdioTransport();
  StdioTransport(const StdioTransport&) = delete;
  StdioTransport& operator=(const StdioTransport&) = delete;

  struct Event {
    enum Kind {
      line,     // text: one line without its line end
      tooLong,  // a line longer than the limit was read and dropped
      end,      // the input ended, or the peer closed the pipe
      failed,   // err: reading or writing failed otherwise
      done,     // the context was done first
    };
    Kind kind = done;
    std::string text;
    base::Error err;
  };

  // Waits for what comes next. A failed write is reported before any
  // further line.
  Event next(const base::Context& ctx);

  // Writes message and a line end in one piece; safe from several threads.
  // A failure is kept for next to report.
  void send(std::string_view message);

  // Shared with the reading thread, which may outlive the transport.
  struct State;

 private:
  std::shared_ptr<State> state_;
  base::Writer& out_;
  std::thread reader_;
};

}  // namespace mcp
