#include "base/console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "base/context.h"
#include "base/fd_stream.h"

namespace base {

namespace {

int descriptorOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::Input:
      return STDIN_FILENO;
    case StandardStream::Output:
      return STDOUT_FILENO;
    case StandardStream::Error:
      return STDERR_FILENO;
  }
  return -1;
}

}  // namespace

// Never destroyed: a thread still in a read of standard input (an MCP
// server stopped by an interrupt) uses its reader while the process exits.
Reader& StandardInput(const Context& ctx) {
  static FdReader& reader = *new FdReader(STDIN_FILENO, ctx);
  return reader;
}

Writer& StandardOutput(const Context& ctx) {
  static FdWriter& writer = *new FdWriter(STDOUT_FILENO, "stdout", ctx);
  return writer;
}

Writer& StandardError() {
  static FdWriter& writer = *new FdWriter(STDERR_FILENO, "stderr");
  return writer;
}

bool IsConsole(StandardStream stream) { return isatty(descriptorOf(stream)) == 1; }

ConsoleSize OutputConsoleSize() {
  winsize w{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0) return {};
  return {w.ws_col, w.ws_row};
}

Result<std::string> ReadSecretLine() {
  termios saved{};
  const bool console = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (console) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return SystemError(errno);
  }
  std::string line;
  Error failure;
  char c;
  while (true) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) {
      failure = ErrCanceled();
      break;
    }
    if (n < 0) {
      failure = SystemError(errno);
      break;
    }
    if (n == 0 || c == '\n') break;
    line += c;
  }
  if (console) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  if (failure) return failure;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace base
