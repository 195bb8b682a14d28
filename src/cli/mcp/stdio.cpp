#include "cli/mcp/stdio.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace mcp {
namespace {

// Lines read ahead of the server; the reader waits when this many wait.
constexpr size_t kReadAhead = 4;
// How often a wait looks at the context, which a signal cannot wake.
constexpr auto kPollSlice = std::chrono::milliseconds(20);
// How long the end of a session waits for a read in progress.
constexpr auto kReadGrace = std::chrono::milliseconds(100);

// A read on a pipe or socket whose other side is gone ends the session
// like the end of input.
bool peerGone(const base::Error& e) { return base::IsOSError(e, EPIPE) || base::IsOSError(e, ECONNRESET); }

}  // namespace

struct StdioTransport::State {
  std::mutex mu;
  std::mutex writing;  // held for the whole of one line's write
  std::condition_variable changed;
  std::deque<Event> events;
  base::Error writeFailure;
  bool reading = false;  // the reader is inside a read of the input
  bool readerDone = false;
  bool closed = false;  // the transport is gone; the reader stops at its next step

  // Before each read: false when the transport is gone.
  bool beginRead() {
    std::lock_guard lock(mu);
    reading = !closed;
    return reading;
  }
  void endRead() {
    std::lock_guard lock(mu);
    reading = false;
    changed.notify_all();
  }

  // Queues e once there is room; false when the transport is gone.
  bool push(Event e) {
    std::unique_lock lock(mu);
    changed.wait(lock, [&] { return closed || events.size() < kReadAhead; });
    if (closed) return false;
    events.push_back(std::move(e));
    changed.notify_all();
    return true;
  }
};

namespace {

void readLines(const std::shared_ptr<StdioTransport::State>& state, base::Reader& in, size_t maxLine) {
  using Event = StdioTransport::Event;
  std::string pending;
  bool dropping = false;  // inside a line that is already too long
  std::string buf(64 * 1024, '\0');
  while (true) {
    if (!state->beginRead()) return;
    base::Result<size_t> n = in.Read(buf.data(), buf.size());
    state->endRead();
    if (!n.ok() && n.error().Is(base::ErrCanceled())) {
      state->push(Event{Event::done, "", {}});  // an interrupt ends the session, as it ends next's wait
      return;
    }
    if (!n.ok() && !peerGone(n.error())) {
      state->push(Event{Event::failed, "", n.error()});
      return;
    }
    if (!n.ok() || *n == 0) {
      // A last line without its line end still counts.
      if (!pending.empty() && !dropping && !state->push(Event{Event::line, std::move(pending), {}})) return;
      state->push(Event{Event::end, "", {}});
      return;
    }
    std::string_view chunk(buf.data(), *n);
    while (!chunk.empty()) {
      const size_t eol = chunk.find('\n');
      const std::string_view part = chunk.substr(0, eol);
      if (!dropping && pending.size() + part.size() > maxLine) {
        dropping = true;
        pending.clear();
        pending.shrink_to_fit();
      }
      if (!dropping) pending.append(part);
      if (eol == std::string_view::npos) break;
      chunk.remove_prefix(eol + 1);
      Event e = dropping ? Event{Event::tooLong, "", {}} : Event{Event::line, std::move(pending), {}};
      pending.clear();
      dropping = false;
      if (!state->push(std::move(e))) return;
    }
  }
}

}  // namespace

StdioTransport::StdioTransport(base::Reader& in, base::Writer& out, size_t maxLine)
    : state_(std::make_shared<State>()), out_(out) {
  reader_ = std::thread([state = state_, &in, maxLine] {
    readLines(state, in, maxLine);
    std::lock_guard lock(state->mu);
    state->readerDone = true;
  });
}

StdioTransport::~StdioTransport() {
  bool blocked;
  {
    std::unique_lock lock(state_->mu);
    state_->closed = true;
    state_->changed.notify_all();
    // A read of input that is there returns at once; one that waits for
    // the peer (after an interrupt) cannot be woken.
    blocked = !state_->changed.wait_for(lock, kReadGrace, [&] { return state_->readerDone || !state_->reading; });
  }
  // A reader left in its read holds its own share of the state and ends
  // with the process; any other stops at its next step.
  if (blocked) {
    reader_.detach();
  } else {
    reader_.join();
  }
}

StdioTransport::Event StdioTransport::next(const base::Context& ctx) {
  std::unique_lock lock(state_->mu);
  while (true) {
    if (state_->writeFailure) {
      return peerGone(state_->writeFailure) ? Event{Event::end, "", {}}
                                            : Event{Event::failed, "", state_->writeFailure};
    }
    if (!state_->events.empty()) {
      Event e = std::move(state_->events.front());
      state_->events.pop_front();
      state_->changed.notify_all();
      return e;
    }
    if (ctx.Done()) return Event{Event::done, "", {}};
    state_->changed.wait_for(lock, kPollSlice);
  }
}

void StdioTransport::send(std::string_view message) {
  std::string line;
  line.reserve(message.size() + 1);
  line.append(message).push_back('\n');
  std::lock_guard lock(state_->writing);
  {
    std::lock_guard stateLock(state_->mu);
    if (state_->writeFailure) return;
  }
  if (base::Error e = out_.Write(line)) {
    std::lock_guard stateLock(state_->mu);
    state_->writeFailure = e;
    state_->changed.notify_all();
  }
}

}  // namespace mcp
