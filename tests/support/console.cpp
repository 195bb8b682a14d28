/*
 * Runs a program with a pseudo-terminal as its input and pipes for its output and errors, so a
 * test can answer prompts as a user would. A test waits for a prompt or for echo to go off, types,
 * and calls finish() once at the end to collect the result. pump() gathers the output during the
 * waits and in finish().
 */
#include "support/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

ConsoleProcess::ConsoleProcess(const Invocation& inv) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pseudo-terminal");
  // The test keeps this end open as well: waitForEchoOff() reads the terminal's settings through
  // it.
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int out[2], err[2];
  if (slave_ < 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("no pipes");
  fcntl(master_, F_SETFL, O_NONBLOCK);

  pid_ = spawn(inv, slave_, out[1], err[1]);
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

ConsoleProcess::~ConsoleProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {master_, slave_, out_, err_}) {
    if (fd >= 0) close(fd);
  }
}

bool ConsoleProcess::pump(std::chrono::milliseconds timeout) {
  pollfd fds[3];
  int n = 0;
  if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
  if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
  fds[n++] = {master_, POLLIN, 0};
  if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(timeout.count())) < 0 && errno != EINTR) return false;
  for (int i = 0; i < n; ++i) {
    if (fds[i].revents == 0) continue;
    char buf[4096];
    const ssize_t r = read(fds[i].fd, buf, sizeof buf);
    if (fds[i].fd == master_) {
      if (r > 0) echoed_.append(buf, static_cast<size_t>(r));
      continue;
    }
    // A reference, so that closing the stream also sets the member to -1 and later polls leave it
    // out.
    int& fd = fds[i].fd == out_ ? out_ : err_;
    if (r > 0) {
      (fd == out_ ? outcome_.out : outcome_.err).append(buf, static_cast<size_t>(r));
    } else {
      close(fd);
      fd = -1;
    }
  }
  // Tells whether a stream is still open, not whether data came, so finish() can loop until both
  // have ended.
  return out_ >= 0 || err_ >= 0;
}

bool ConsoleProcess::waitForStderr(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Searches everything received since the start, so text that came earlier matches at once.
  while (outcome_.err.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || !pump(std::chrono::milliseconds(20))) return false;
  }
  return true;
}

bool ConsoleProcess::waitForEchoOff(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    termios t{};
    // Text typed before the program turns echo off would be echoed by the terminal.
    if (tcgetattr(slave_, &t) == 0 && (t.c_lflag & ECHO) == 0) return true;
    pump(std::chrono::milliseconds(5));
  }
  return false;
}

void ConsoleProcess::type(std::string_view text) {
  while (!text.empty()) {
    const ssize_t w = write(master_, text.data(), text.size());
    if (w < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("typing failed");
    if (w > 0) text.remove_prefix(static_cast<size_t>(w));
  }
}

Outcome ConsoleProcess::finish() {
  while (pump(std::chrono::milliseconds(100))) {
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  // Keeps the destructor from killing or waiting for a process already collected.
  pid_ = -1;
  pump(std::chrono::milliseconds(0));  // the last of the echo
  // Death by a signal becomes 128 plus its number, as in shells: SIGKILL, 9, gives 137.
  outcome_.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome_;
}

}  // namespace testing_support
