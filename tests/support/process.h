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

// Runs a program of the system, found on PATH, with this process's PATH and
// HOME and a UTF-8 locale as its whole environment.
Outcome runTool(const std::string& name, std::vector<std::string> args, const std::string& cwd = "",
                const std::string& input = "");

// Starts inv's program with the given descriptors as its standard streams
// (inv.input is not used); throws when it cannot be started.
pid_t spawn(const Invocation& inv, int in, int out, int err);

// Waits for the child to exit: its exit code (128 + signal when killed),
// or -1 after the timeout.
int waitExit(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace testing_support
