// Running another program and taking what it prints, within a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/io.h"
#include "base/result.h"

namespace base {

// Runs args[0] (looked up in PATH; on Windows with PATHEXT's extensions,
// programs only, never a batch file) with the other arguments in the
// directory dir, with no input and its error output discarded, and returns
// its standard output. A program that cannot start, exits with a code
// other than 0, dies of a signal or outlives the limit (it is then killed)
// is an error.
Result<std::string> ProgramOutput(const std::vector<std::string>& args, const std::string& dir,
                                  std::chrono::milliseconds limit);

// A program that reads what this process writes to it (a pager): its
// standard input is a pipe from here, its output and error are this
// process's own.
class FeedProgram : public Writer {
 public:
  ~FeedProgram() override;
  // Fails once the program has stopped reading (a pager quit early).
  Error Write(std::string_view data) override;
  // Ends its input and waits for it to exit.
  void Wait();

  // Starts a command line of the user's shell (sh -c, as PAGER is meant;
  // cmd /c on Windows).
  static Result<std::unique_ptr<FeedProgram>> StartShell(const std::string& command);

 private:
  FeedProgram(intptr_t process, int input) : process_(process), input_(input) {}
  intptr_t process_;  // the process id; on Windows the process's handle
  int input_;
};

// The path of the running executable.
Result<std::string> ExecutablePath();

}  // namespace base
