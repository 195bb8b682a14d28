#include "support/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testing_support {

TerminalOutcome runOnTerminal(const Invocation& inv, bool separateOutput) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  ExecArgs exec(inv);

  const auto start = std::chrono::steady_clock::now();
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    // Line ends reach the test as the program wrote them.
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
    if (separateOutput) dup2(out[1], STDOUT_FILENO);
    if (!inv.cwd.empty() && chdir(inv.cwd.c_str()) != 0) _exit(126);
    execve(inv.program.c_str(), exec.argv(), exec.envp());
    _exit(127);
  }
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
        // The terminal reads EIO once the program and its children closed it.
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
