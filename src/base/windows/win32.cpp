/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into OSError values.
 * WindowsError looks a code up in a fixed table and falls back to the system's message. The two
 * path helpers add an operation and a path on top of it, and OpenForReadingError first singles out
 * directories.
 */
#include "base/windows/win32.h"

#include <cerrno>

#include "base/fs.h"
#include "base/io.h"

namespace base {

std::wstring Widen(std::string_view utf8) {
  // The API rejects a length of zero, so empty text is answered before it is called.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. As the length is given explicitly, no terminator is counted, and
  // n is exactly the length of the result: the two bytes of "é" give n = 1.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  // For CP_UTF8 the last two arguments, the default character and its flag, must be null or the
  // call fails.
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

namespace {

// One row maps a Windows code to an errno value and its text. Several codes may share an errno,
// but a code should have one row, as the search stops at the first match.
struct windowsErrno {
  DWORD code;
  int err;
  const char* text;
};

// The C runtime's own texts cover only the classic errno values, not
// ELOOP and the like, so each row carries the text POSIX systems print.
constexpr windowsErrno kWindowsErrnos[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT, "no such file or directory"},
    {ERROR_PATH_NOT_FOUND, ENOENT, "no such file or directory"},
    {ERROR_INVALID_DRIVE, ENOENT, "no such file or directory"},
    {ERROR_BAD_NETPATH, ENOENT, "no such file or directory"},
    {ERROR_BAD_NET_NAME, ENOENT, "no such file or directory"},
    {ERROR_INVALID_NAME, ENOENT, "no such file or directory"},
    {ERROR_ACCESS_DENIED, EACCES, "permission denied"},
    {ERROR_SHARING_VIOLATION, EACCES, "permission denied"},
    {ERROR_LOCK_VIOLATION, EACCES, "permission denied"},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM, "operation not permitted"},
    {ERROR_FILE_EXISTS, EEXIST, "file exists"},
    {ERROR_ALREADY_EXISTS, EEXIST, "file exists"},
    {ERROR_DIRECTORY, ENOTDIR, "not a directory"},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY, "directory not empty"},
    {ERROR_BROKEN_PIPE, EPIPE, "broken pipe"},
    {ERROR_NO_DATA, EPIPE, "broken pipe"},
    // What Wine says where Windows says ERROR_NO_DATA: the reader is gone.
    {ERROR_PIPE_NOT_CONNECTED, EPIPE, "broken pipe"},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM, "cannot allocate memory"},
    {ERROR_OUTOFMEMORY, ENOMEM, "cannot allocate memory"},
    {ERROR_DISK_FULL, ENOSPC, "no space left on device"},
    {ERROR_HANDLE_DISK_FULL, ENOSPC, "no space left on device"},
    {ERROR_INVALID_HANDLE, EBADF, "bad file descriptor"},
    {ERROR_INVALID_PARAMETER, EINVAL, "invalid argument"},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, "file name too long"},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP, "too many levels of symbolic links"},
    {ERROR_NOT_SAME_DEVICE, EXDEV, "invalid cross-device link"},
    {ERROR_WRITE_PROTECT, EROFS, "read-only file system"},
    {ERROR_NOT_SUPPORTED, ENOTSUP, "operation not supported"},
    {ERROR_OPERATION_ABORTED, ECANCELED, "operation canceled"},
    {ERROR_BAD_EXE_FORMAT, ENOEXEC, "exec format error"},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE, "too many open files"},
    {ERROR_SEM_TIMEOUT, ETIMEDOUT, "connection timed out"},
};

// Windows's text for code, lower-cased at the front and without the
// closing period and line end, as the POSIX texts read.
std::string systemText(DWORD code) {
  // FormatMessageW allocates the text and stores its address here. If it fails, the pointer stays
  // null, which LocalFree accepts.
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n > 0 ? Narrow(std::wstring_view(buffer, n)) : "";
  LocalFree(buffer);
  // Trims from the back until another character appears, so "Not ready.\r\n" loses the line feed,
  // carriage return and period in turn.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) return "system error " + std::to_string(code);
  // A second capital marks an acronym, which keeps its case: "Not ready" becomes "not ready",
  // while "RPC failed" stays as it is.
  if (text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

}  // namespace

Error WindowsError(DWORD code) {
  for (const windowsErrno& row : kWindowsErrnos) {
    if (row.code == code) return Make<OSError>(row.err, row.text);
  }
  return Make<OSError>(EIO, systemText(code));
}

Error WindowsPathError(std::string_view op, std::string_view path, DWORD code) {
  return PathError(op, path, WindowsError(code));
}

Error OpenForReadingError(const std::string& path, DWORD code) {
  // The directory check runs only after ERROR_ACCESS_DENIED, the code Windows gives for opening a
  // directory as a file. Other codes skip the extra file system query.
  if (code == ERROR_ACCESS_DENIED && IsDirectory(path)) return PathError("read", path, EISDIR);
  return WindowsPathError("open", path, code);
}

}  // namespace base
