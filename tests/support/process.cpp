/*
 * Starts child programs with posix_spawn and gathers their exit code and output. run makes three
 * pipes, hands the child's ends to spawn, moves input and output in one poll loop and then reaps
 * the child; runTool reaches run by way of /usr/bin/env. spawn and waitExit can also be used as a
 * pair, with the caller keeping the descriptors and the process id in between.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace testing_support {

pid_t spawn(const Invocation& inv, int in, int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 leaves close-on-exec off the copies, so the child keeps 0, 1 and 2 while the originals
  // that run opened with O_CLOEXEC vanish at exec.
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  if (!inv.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, inv.cwd.c_str());

  // argStore and envStore own the text that argv and envp point into. Each is filled completely
  // before its pointers are taken, because growing the vector would move the strings.
  std::vector<std::string> argStore{inv.program};
  argStore.insert(argStore.end(), inv.args.begin(), inv.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (const auto& [k, v] : inv.env) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid;
  const int rc = posix_spawn(&pid, inv.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("spawn " + inv.program + " failed");
  return pid;
}

Outcome runTool(const std::string& name, std::vector<std::string> args, const std::string& cwd,
                const std::string& input) {
  // The name becomes the first argument of env, which does the PATH search that posix_spawn leaves
  // out.
  args.insert(args.begin(), name);
  std::map<std::string, std::string> env = {{"LC_ALL", "C.UTF-8"}};
  for (const char* variable : {"PATH", "HOME"}) {
    if (const char* value = std::getenv(variable)) env[variable] = value;
  }
  return run({.program = "/usr/bin/env", .args = std::move(args), .env = std::move(env), .cwd = cwd, .input = input});
}

int waitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0 && errno != EINTR) return 0;  // not our child any more
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Outcome run(const Invocation& inv) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = spawn(inv, in[0], out[1], err[1]);
  // The parent must drop its copies of the child's ends; while it held a write end, the reads
  // below would never see end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);

  Outcome o;
  size_t written = 0;
  int inFd = in[1];
  if (inv.input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    // A blocking write of a large input could wait for the child while the child waits for its own
    // full output pipe to be drained.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  // Writing to a child that has stopped reading then fails with EPIPE, which ends the input below,
  // and does not kill the test process.
  signal(SIGPIPE, SIG_IGN);
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen || inFd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[n++] = {err[0], POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        const ssize_t w = write(inFd, inv.input.data() + written, inv.input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        if (w < 0 || written == inv.input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buf[65536];
      const ssize_t r = read(fds[i].fd, buf, sizeof buf);
      std::string& sink = fds[i].fd == out[0] ? o.out : o.err;
      if (r > 0) {
        sink.append(buf, static_cast<size_t>(r));
      } else {
        (fds[i].fd == out[0] ? outOpen : errOpen) = false;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

}  // namespace testing_support
