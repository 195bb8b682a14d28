#include "base/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "base/fd_stream.h"

extern char** environ;

namespace base {

namespace {

// Closes a descriptor when it goes out of scope.
struct fdCloser {
  int fd;
  ~fdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

Result<std::string> ProgramOutput(const std::vector<std::string>& args, const std::string& dir,
                                  std::chrono::milliseconds limit) {
  if (args.empty()) return New("no program to run");
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return SystemError(errno);
  fdCloser reader{out[0]};
  fdCloser writer{out[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return PathError("run", args[0], spawned);
  ::close(writer.fd);
  writer.fd = -1;

  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string output;
  char buf[4096];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{reader.fd, POLLIN, 0};
    const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      ::kill(pid, SIGKILL);
      waitFor(pid);
      return New(args[0] + " did not finish within " + std::to_string(limit.count()) + " ms");
    }
    const ssize_t n = ::read(reader.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
  }
  const int status = waitFor(pid);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return New(args[0] + " failed");
  return output;
}

Result<std::unique_ptr<FeedProgram>> FeedProgram::StartShell(const std::string& command) {
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return SystemError(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  char sh[] = "sh", dashC[] = "-c";
  char* argv[] = {sh, dashC, const_cast<char*>(command.c_str()), nullptr};
  pid_t pid;
  const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  if (spawned != 0) {
    ::close(in[1]);
    return PathError("run", "/bin/sh", spawned);
  }
  return std::unique_ptr<FeedProgram>(new FeedProgram(pid, in[1]));
}

FeedProgram::~FeedProgram() { Wait(); }

Error FeedProgram::Write(std::string_view data) {
  if (input_ < 0) return SystemError(EPIPE);
  return FdWriter(input_).Write(data);
}

void FeedProgram::Wait() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (process_ > 0) waitFor(static_cast<pid_t>(process_));
  process_ = -1;
}

Result<std::string> ExecutablePath() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n < 0) return SystemError(errno);
  return std::string(path, static_cast<size_t>(n));
}

}  // namespace base
