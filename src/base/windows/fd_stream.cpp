#include "base/fd_stream.h"

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

#include "base/windows/win32.h"

namespace base {
namespace {

// How long a read waits for input before it looks at the context again.
constexpr DWORD kPollSliceMS = 20;

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Waits until h has input (or an end, or an error that the read then
// reports), or until ctx is done. A read of a pipe or the console would
// not return for a cancellation, so the wait is in slices: a pipe is
// peeked at, the console waited on. Files are always ready.
Error awaitInput(HANDLE h, const Context& ctx) {
  const DWORD type = GetFileType(h);
  while (true) {
    if (Error e = ctx.Err()) return e;
    if (type == FILE_TYPE_PIPE) {
      DWORD available = 0;
      if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) || available > 0) return Error();
      Sleep(kPollSliceMS);
    } else if (type == FILE_TYPE_CHAR) {
      if (WaitForSingleObject(h, kPollSliceMS) != WAIT_TIMEOUT) return Error();
    } else {
      return Error();
    }
  }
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
  if (Error e = awaitInput(h, ctx_)) return e;
  DWORD n = 0;
  if (!::ReadFile(h, buf, static_cast<DWORD>(std::min<size_t>(size, 1 << 30)), &n, nullptr)) {
    const DWORD err = GetLastError();
    // The writer's end closed: the end of input.
    if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return size_t{0};
    return WindowsError(err);
  }
  return static_cast<size_t>(n);
}

FileReader::~FileReader() {
  if (fd_ >= 0) _close(fd_);
}

Error FileReader::Open() {
  const HANDLE h = CreateFileW(Widen(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return WindowsPathError("open", path_, GetLastError());
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY);
  if (fd_ < 0) {
    CloseHandle(h);
    return PathError("open", path_, errno);
  }
  return Error();
}

}  // namespace base
