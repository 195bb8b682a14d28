/*
 * Runs a program on a fresh pseudo-terminal and collects what it prints there, its exit code and
 * the time it took. The parent reads the controlling side while spawn gives the child the other
 * side, and one poll loop drains the terminal and the optional output pipe until both have ended.
 * Only then is the child reaped.
 */
#include "support/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

TerminalOutcome runOnTerminal(const Invocation& inv, bool separateOutput) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) throw std::runtime_error("no pseudo-terminal");
  const int console = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int out[2];
  if (console < 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipes");
  // Line ends reach the test as the program wrote them.
  termios t{};
  tcgetattr(console, &t);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  tcsetattr(console, TCSANOW, &t);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = spawn(inv, console, separateOutput ? out[1] : console, console);
  // With the parent's copy closed, the terminal side reports its end once the child's side has no
  // holder left.
  close(console);
  // Without separateOutput this was the last write end, so the pipe reads end of file at once and
  // o.out stays empty.
  close(out[1]);

  TerminalOutcome o;
  bool terminalOpen = true, outOpen = true;
  while (terminalOpen || outOpen) {
    pollfd fds[2];
    int n = 0;
    if (terminalOpen) fds[n++] = {terminal, POLLIN, 0};
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t r = read(fds[i].fd, buf, sizeof buf);
      const bool isTerminal = fds[i].fd == terminal;
      if (r > 0) {
        (isTerminal ? o.terminal : o.out).append(buf, static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        // The terminal reads EIO once the program closed it.
        (isTerminal ? terminalOpen : outOpen) = false;
      }
    }
  }
  close(terminal);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

}  // namespace testing_support
