#include "base/fd_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace base {
namespace {

// How long a read waits for input before it looks at the context again.
constexpr int kPollSliceMS = 20;

// Waits until fd has input (or an end, or an error that the read then
// reports), or until ctx is done.
Error awaitInput(int fd, const Context& ctx) {
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  while (true) {
    if (Error e = ctx.Err()) return e;
    const int n = ::poll(&p, 1, kPollSliceMS);
    if (n != 0 && !(n < 0 && errno == EINTR)) return Error();
  }
}

}  // namespace

Error FdWriter::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0 && errno != EINTR) return name_.empty() ? SystemError(errno) : PathError("write", name_, errno);
    // A signal cuts a write short or stops it before it began.
    if (n < 0 || static_cast<size_t>(n) < data.size()) {
      if (Error e = ctx_.Err()) return e;
    }
    if (n > 0) data.remove_prefix(static_cast<size_t>(n));
  }
  return Error();
}

Result<size_t> FdReader::Read(char* buf, size_t size) {
  while (true) {
    if (Error e = awaitInput(fd_, ctx_)) return e;
    const ssize_t n = ::read(fd_, buf, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR && errno != EAGAIN) return SystemError(errno);
  }
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

Error FileReader::Open() {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return PathError("open", path_, errno);
  return Error();
}

}  // namespace base
