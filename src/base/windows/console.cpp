#include "base/console.h"

#include <algorithm>

#include "base/context.h"
#include "base/fd_stream.h"
#include "base/windows/interrupts.h"
#include "base/windows/win32.h"

namespace base {

namespace {

DWORD handleNameOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return STD_INPUT_HANDLE;
    case StandardStream::Output:
      return STD_OUTPUT_HANDLE;
    case StandardStream::Error:
      return STD_ERROR_HANDLE;
  }
  return STD_ERROR_HANDLE;
}

// Writes UTF-8 to the console as the characters it stands for: the
// console's own code page would show the bytes one by one otherwise. A
// character cut in two between writes waits for its rest.
class consoleWriter final : public Writer {
 public:
  consoleWriter(HANDLE console, std::string name) : console_(console), name_(std::move(name)) {}

  Error Write(std::string_view data) override {
    pending_.append(data);
    const size_t whole = wholeCharacters(pending_);
    const std::wstring text = Widen(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    std::wstring_view rest = text;
    while (!rest.empty()) {
      DWORD n = 0;
      if (!WriteConsoleW(console_, rest.data(), static_cast<DWORD>(std::min<size_t>(rest.size(), 8192)), &n,
                         nullptr)) {
        return WindowsPathError("write", name_, GetLastError());
      }
      rest.remove_prefix(n);
    }
    return Error();
  }

 private:
  // The length of text less an unfinished UTF-8 sequence at its end.
  static size_t wholeCharacters(const std::string& text) {
    size_t start = text.size();
    for (int back = 0; back < 4 && start > 0; ++back) {
      const auto c = static_cast<unsigned char>(text[start - 1]);
      if ((c & 0xC0) != 0x80) {
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return text.size() - (start - 1) >= length ? text.size() : start - 1;
      }
      --start;
    }
    return text.size();
  }

  HANDLE console_;
  std::string name_;
  std::string pending_;
};

bool isConsoleHandle(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// The stream's writer: the console's, or bytes unchanged where the stream
// goes to a file or a pipe.
Writer& writerOf(StandardStream stream, int fd, const char* name, const Context& ctx) {
  const HANDLE h = GetStdHandle(handleNameOf(stream));
  if (isConsoleHandle(h)) return *new consoleWriter(h, name);
  return *new FdWriter(fd, name, ctx);
}

}  // namespace

// Never destroyed: a thread still in a read of standard input (an MCP
// server stopped by an interrupt) uses its reader while the process exits.
Reader& StandardInput(const Context& ctx) {
  static FdReader& reader = *new FdReader(0, ctx);
  return reader;
}

Writer& StandardOutput(const Context& ctx) {
  static Writer& writer = writerOf(StandardStream::Output, 1, "stdout", ctx);
  return writer;
}

Writer& StandardError() {
  static Writer& writer = writerOf(StandardStream::Error, 2, "stderr", Context());
  return writer;
}

bool IsConsole(StandardStream stream) { return isConsoleHandle(GetStdHandle(handleNameOf(stream))); }

ConsoleSize OutputConsoleSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return {};
  return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

namespace {

// A line typed at the console, read as the characters typed. Ctrl+C ends
// the read at once.
Result<std::string> readConsoleLine(HANDLE in) {
  std::wstring line;
  wchar_t c;
  while (true) {
    DWORD n = 0;
    const BOOL read = ReadConsoleW(in, &c, 1, &n, nullptr);
    if (InterruptRequested()) return ErrCanceled();
    if (!read) return WindowsError(GetLastError());
    if (n == 0 || c == L'\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  return Narrow(line);
}

// A line from a pipe or a file, byte by byte so that nothing after it is
// taken from whoever reads next.
Result<std::string> readByteLine(int fd) {
  FdReader in(fd);
  std::string line;
  char c;
  while (true) {
    const Result<size_t> n = in.Read(&c, 1);
    if (!n.ok()) return n.error();
    if (*n == 0 || c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

Result<std::string> ReadSecretLine() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (!GetConsoleMode(in, &saved)) return readByteLine(0);
  if (!SetConsoleMode(in, (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT)) {
    return WindowsError(GetLastError());
  }
  Result<std::string> line = readConsoleLine(in);
  SetConsoleMode(in, saved);
  return line;
}

}  // namespace base
