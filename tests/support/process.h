// Runs a program to completion with given arguments, environment, working
// directory and standard input, and captures what it printed.
#pragma once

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

// inv's arguments (the program first) and environment in the form exec
// and spawn take, valid as long as this lives.
class ExecArgs {
 public:
  explicit ExecArgs(const Invocation& inv);
  char* const* argv() { return argv_.data(); }
  char* const* envp() { return envp_.data(); }

 private:
  std::vector<std::string> args_, env_;
  std::vector<char*> argv_, envp_;
};

}  // namespace testing_support
