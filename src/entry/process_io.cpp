#include "entry/process_io.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/fd_stream.h"
#include "base/process.h"

namespace entry {
namespace {

// One line from the console with echo switched off, without its line end.
// The caller ends the prompt's line itself. An interrupt ends the read, so
// the console gets its echo back before the process stops.
base::Result<std::string> readSecret() {
  termios saved{};
  const bool console = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (console) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return base::SystemError(errno);
  }
  std::string line;
  base::Error failure;
  char c;
  while (true) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) {
      failure = base::ErrCanceled();
      break;
    }
    if (n < 0) {
      failure = base::SystemError(errno);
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

base::Result<std::string> executable() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n < 0) return base::SystemError(errno);
  return std::string(path, static_cast<size_t>(n));
}

cli::IO::ConsoleSize stdoutSize() {
  winsize w{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0) return {};
  return {w.ws_col, w.ws_row};
}

base::Result<std::unique_ptr<base::Writer>> startPager(const std::string& command) {
  auto program = base::FeedProgram::StartShell(command);
  if (!program.ok()) return program.error();
  return std::unique_ptr<base::Writer>(std::move(*program));
}

}  // namespace

cli::IO processIO(std::string cwd, const base::Context& ctx) {
  // Never destroyed: a thread still in a read of standard input (an MCP
  // server stopped by an interrupt) uses its reader while the process
  // exits. A cancelled command stops waiting for its input or its reader;
  // standard error stays writable for the message that says so.
  static base::FdReader& stdinReader = *new base::FdReader(STDIN_FILENO, ctx);
  static base::FdWriter& stdoutWriter = *new base::FdWriter(STDOUT_FILENO, "stdout", ctx);
  static base::FdWriter& stderrWriter = *new base::FdWriter(STDERR_FILENO, "stderr");
  cli::IO io;
  io.Stdin = &stdinReader;
  io.Stdout = &stdoutWriter;
  io.Stderr = &stderrWriter;
  io.Getenv = [](std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value != nullptr ? std::string(value) : std::string();
  };
  io.LookupEnv = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  io.Cwd = std::move(cwd);
  io.StdinIsTTY = isatty(STDIN_FILENO) == 1;
  io.ReadSecret = readSecret;
  io.StderrIsTTY = isatty(STDERR_FILENO) == 1;
  io.Executable = executable;
  io.StdoutIsTTY = isatty(STDOUT_FILENO) == 1;
  io.StdoutSize = stdoutSize;
  io.StartPager = startPager;
  return io;
}

}  // namespace entry
