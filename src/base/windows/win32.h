// What the Windows implementation of the platform layer shares: the
// Windows headers, included the one way that keeps their macros from
// clashing with the code compiled beside them, UTF-8 and UTF-16 texts, and
// Windows's error codes as the errno values callers test for.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef NOGDI
#define NOGDI
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

// The program's texts are UTF-8; Windows's wide functions take UTF-16.
// Bytes that are not UTF-8 become U+FFFD, as do unpaired surrogates the
// other way.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The OSError of a Windows error code: the errno value that means the same
// (ENOENT for a missing file or directory), with its usual text, or, for a
// code with no such value, EIO with Windows's own text.
Error WindowsError(DWORD code);
// "<op> <path>: <reason>" wrapping WindowsError(code).
Error WindowsPathError(std::string_view op, std::string_view path, DWORD code);
// Why path could not be opened for reading. Windows opens no directory as
// a file; POSIX opens one and fails the read, and so that is what is said.
Error OpenForReadingError(const std::string& path, DWORD code);

// A handle closed when it goes out of scope.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : h_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_;
};

}  // namespace base
