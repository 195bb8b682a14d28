// Runs a program to completion with given arguments, environment, working
// directory and standard input, and captures what it printed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct Outcome {
  int code = -1;  // exit code, or 128 + signal
  std::string out;
  std::string err;
};

struct Invocation {
  std::string program;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // the whole environment
  std::string cwd;  // empty: inherit
  std::string input;
};

Outcome run(const Invocation& inv);

// A started program and the test's ends of the pipes to its standard
// streams (close-on-exec).
struct Spawned {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};
Spawned spawn(const Invocation& inv);

// Waits for the child to exit: its exit code (128 + signal when killed),
// or -1 after the timeout.
int waitExit(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace testing_support
