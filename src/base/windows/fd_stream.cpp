#include "base/fd_stream.h"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>

#include "base/windows/win32.h"

namespace base {
namespace {

// How long a read waits for input before it looks at the context again.
constexpr DWORD kPollSliceMS = 20;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

enum class inputWait { Ready, Unknown };

// Waits until h has input (or an end, or an error that the read then
// reports), or until ctx is done. A read of a pipe or the console would
// not return for a cancellation, so the wait is in slices: a pipe is
// peeked at, the console waited on. Files are always ready. Unknown: the
// pipe cannot be peeked at (under Wine, a pipe from a Unix process).
Result<inputWait> awaitInput(HANDLE h, const Context& ctx) {
  const DWORD type = GetFileType(h);
  while (true) {
    if (Error e = ctx.Err()) return e;
    if (type == FILE_TYPE_PIPE) {
      DWORD available = 0;
      if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) {
        return GetLastError() == ERROR_BROKEN_PIPE ? inputWait::Ready : inputWait::Unknown;
      }
      if (available > 0) return inputWait::Ready;
      Sleep(kPollSliceMS);
    } else if (type == FILE_TYPE_CHAR) {
      if (WaitForSingleObject(h, kPollSliceMS) != WAIT_TIMEOUT) return inputWait::Ready;
    } else {
      return inputWait::Ready;
    }
  }
}

struct readOutcome {
  size_t size = 0;
  DWORD error = ERROR_SUCCESS;
};

readOutcome readHandle(HANDLE h, char* buf, size_t size) {
  DWORD n = 0;
  if (::ReadFile(h, buf, static_cast<DWORD>(std::min<size_t>(size, 1 << 30)), &n, nullptr)) return {n};
  return {0, GetLastError()};
}

// A read that cannot be waited for in slices runs on a thread of its own
// while the caller waits for it in slices. A cancelled command leaves that
// thread in its read, to end with the process, and what it reads then is
// dropped.
//
// The thread is Windows's own: under Wine, a detached std::thread (the
// runtime's pthreads on top of Windows threads) started for every read
// sometimes never runs, once in some thousands under load, and the read
// then waits for ever.
struct pendingRead {
  HANDLE h;
  size_t size;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::string data;
  readOutcome outcome;
};

DWORD WINAPI runRead(void* arg) {
  const std::unique_ptr<std::shared_ptr<pendingRead>> owned(static_cast<std::shared_ptr<pendingRead>*>(arg));
  pendingRead& read = **owned;
  std::string data(read.size, '\0');
  const readOutcome outcome = readHandle(read.h, data.data(), read.size);
  data.resize(outcome.size);
  const std::lock_guard lock(read.mutex);
  read.data = std::move(data);
  read.outcome = outcome;
  read.done = true;
  read.finished.notify_one();
  return 0;
}

readOutcome readOnThread(HANDLE h, char* buf, size_t size, const Context& ctx, Error& cancelled) {
  auto shared = std::make_shared<pendingRead>();
  shared->h = h;
  shared->size = size;
  auto* arg = new std::shared_ptr<pendingRead>(shared);
  const HANDLE thread = CreateThread(nullptr, 0, runRead, arg, 0, nullptr);
  if (thread == nullptr) {
    const DWORD err = GetLastError();
    delete arg;
    return {0, err};
  }
  CloseHandle(thread);
  std::unique_lock lock(shared->mutex);
  while (!shared->finished.wait_for(lock, std::chrono::milliseconds(kPollSliceMS), [&] { return shared->done; })) {
    if ((cancelled = ctx.Err())) return {};
  }
  std::copy(shared->data.begin(), shared->data.end(), buf);
  return shared->outcome;
}

}  // namespace

Error FdWriter::Write(std::string_view data) {
  const HANDLE h = handleOf(fd_);
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 30));
    DWORD n = 0;
    if (!::WriteFile(h, data.data(), chunk, &n, nullptr)) {
      if (Error e = ctx_.Err()) return e;
      const DWORD err = GetLastError();
      return name_.empty() ? WindowsError(err) : WindowsPathError("write", name_, err);
    }
    data.remove_prefix(n);
  }
  return Error();
}

Result<size_t> FdReader::Read(char* buf, size_t size) {
  const HANDLE h = handleOf(fd_);
  const Result<inputWait> wait = awaitInput(h, ctx_);
  if (!wait.ok()) return wait.error();
  Error cancelled;
  const readOutcome read =
      *wait == inputWait::Ready ? readHandle(h, buf, size) : readOnThread(h, buf, size, ctx_, cancelled);
  if (cancelled) return cancelled;
  // The writer's end closed: the end of input.
  if (read.error == ERROR_BROKEN_PIPE || read.error == ERROR_HANDLE_EOF) return size_t{0};
  if (read.error != ERROR_SUCCESS) return WindowsError(read.error);
  return read.size;
}

FileReader::~FileReader() {
  if (fd_ >= 0) _close(fd_);
}

Error FileReader::Open() {
  const HANDLE h = CreateFileW(Widen(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return OpenForReadingError(path_, GetLastError());
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY);
  if (fd_ < 0) {
    CloseHandle(h);
    return PathError("open", path_, errno);
  }
  return Error();
}

}  // namespace base
