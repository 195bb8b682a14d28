// Runs a command N times and prints the median and maximum peak resident
// set size of its process, in kilobytes.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Handed to posix_spawn so that the command runs with this process's own environment.
extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_rss RUNS COMMAND [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<long> peaks;
  for (int i = 0; i < runs; ++i) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The command's output goes to /dev/null, so only the report reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid;
    // argv + 2 ends in the null pointer that closes main's argv, so it serves as the command's
    // argument list as it stands. posix_spawn does not search PATH, so COMMAND must be a path.
    if (posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, environ) != 0) return 1;
    posix_spawn_file_actions_destroy(&actions);
    int status;
    rusage usage{};
    // wait4 reports the usage of this one child. RUSAGE_CHILDREN would give the largest peak so
    // far, which leaves no median to take.
    wait4(pid, &status, 0, &usage);
    peaks.push_back(usage.ru_maxrss);
  }
  std::sort(peaks.begin(), peaks.end());
  // An even number of runs takes the upper middle value: 4 runs print peaks[2].
  std::printf("median %ld KiB, max %ld KiB over %d runs\n", peaks[peaks.size() / 2], peaks.back(), runs);
  return 0;
}
