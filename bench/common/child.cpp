/*
 * Starts the running executable again with its standard output on a pipe, collects everything it
 * prints until end of file, then waits for it and checks its exit status.
 */
#include "common/child.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace bench {

std::string RunSelf(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the loop: while it is open, read never
  // reports end of file.
  close(pipeFds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // Callers pass at least three arguments, since the third names the measurement here.
    std::fprintf(stderr, "measuring %s failed\n", args[2].c_str());
    std::exit(1);
  }
  return out;
}

}  // namespace bench
