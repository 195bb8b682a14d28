/*
 * Starts a program with its three standard streams on pipes and lets a test exchange text with it
 * while it runs. pump() moves output into two buffers, and the methods that write, read or wait
 * call it, so that the program does not stall on a full pipe meanwhile. Once wait() has returned
 * an exit code, the destructor no longer kills the process and only closes the pipes.
 */
#include "support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace testing_support {

Child::Process Child::start(const Invocation& inv) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  Process p;
  try {
    p.pid = spawn(inv, in[0], out[1], err[1]);
  } catch (...) {
    // No Child exists yet whose destructor could close these, so all six ends are closed here.
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    throw;
  }
  // The test must not keep the program's ends: with its own copy of a write end open, it would
  // never see the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A child that stops reading must not kill the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  p.in = in[1];
  p.out = out[0];
  p.err = err[0];
  return p;
}

Child::Child(const Invocation& inv) : proc_(start(inv)) {
  // Writes never block: write() reads the output while the input is full.
  fcntl(proc_.in, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
  if (!exited_) {
    kill(proc_.pid, SIGKILL);
    waitExit(proc_.pid, std::chrono::seconds(10));
  }
  for (const int fd : {proc_.in, proc_.out, proc_.err}) {
    if (fd >= 0) close(fd);
  }
}

bool Child::pump(std::chrono::milliseconds timeout) {
  pollfd fds[2];
  nfds_t n = 0;
  if (outOpen_) fds[n++] = {proc_.out, POLLIN, 0};
  if (errOpen_) fds[n++] = {proc_.err, POLLIN, 0};
  if (n == 0) return false;
  if (poll(fds, n, static_cast<int>(timeout.count())) <= 0) return false;
  for (nfds_t i = 0; i < n; ++i) {
    if (fds[i].revents == 0) continue;
    char buf[65536];
    // A closed pipe also sets revents, and read() then returns 0. The stream is marked closed and
    // left out of later polls, which would otherwise return at once every time.
    const ssize_t r = read(fds[i].fd, buf, sizeof buf);
    const bool isOut = fds[i].fd == proc_.out;
    if (r > 0) {
      (isOut ? out_ : err_).append(buf, static_cast<size_t>(r));
    } else if (r == 0 || errno != EINTR) {
      (isOut ? outOpen_ : errOpen_) = false;
    }
  }
  return true;
}

void Child::write(std::string_view text) {
  if (proc_.in < 0) throw std::runtime_error("the input is closed");
  while (!text.empty()) {
    pollfd p{proc_.in, POLLOUT, 0};
    // Waits at most 10 ms for room, then reads output in any case, since the program may be
    // blocked on writing.
    if (poll(&p, 1, 10) > 0) {
      const ssize_t w = ::write(proc_.in, text.data(), std::min<size_t>(text.size(), 65536));
      if (w < 0 && errno != EINTR && errno != EAGAIN) throw std::runtime_error("the program stopped reading");
      if (w > 0) text.remove_prefix(static_cast<size_t>(w));
    }
    pump(std::chrono::milliseconds(0));
  }
}

std::optional<std::string> Child::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The buffer is searched before the end of output is considered, so buffered lines are still
    // returned after the program closed it. A last piece without a line end stays for readRest().
    if (const size_t eol = out_.find('\n'); eol != std::string::npos) {
      std::string line = out_.substr(0, eol);
      out_.erase(0, eol + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!outOpen_ || left.count() <= 0) return std::nullopt;
    pump(left);
  }
}

std::string Child::readRest(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (outOpen_ && std::chrono::steady_clock::now() < deadline) pump(std::chrono::milliseconds(50));
  return std::exchange(out_, {});
}

void Child::closeInput() {
  if (proc_.in >= 0) close(proc_.in);
  // Makes a later write() throw and keeps the descriptor from being closed twice.
  proc_.in = -1;
}

void Child::signal(int sig) { kill(proc_.pid, sig); }

int Child::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    pump(std::chrono::milliseconds(0));
    const int code = waitExit(proc_.pid, std::chrono::milliseconds(10));
    if (code >= 0) {
      exited_ = true;
      // Output written just before the exit may still be in the pipes, and one pump() reads at
      // most 64 KiB per stream.
      while (pump(std::chrono::milliseconds(0)) && (outOpen_ || errOpen_)) {
      }
      return code;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
  }
}

}  // namespace testing_support
