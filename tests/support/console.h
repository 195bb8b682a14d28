// Runs a program with its standard input on a pseudo-terminal, as when a
// person types at a console, and its standard output and error on pipes,
// so a test can answer prompts and tell what went where.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "support/process.h"

namespace testing_support {

class ConsoleProcess {
 public:
  // Starts inv (its input is ignored: the test types instead).
  explicit ConsoleProcess(const Invocation& inv);
  ~ConsoleProcess();  // kills and reaps the process if it still runs
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Collects output until standard error contains text; false after the timeout.
  bool waitForStderr(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Waits until the console no longer echoes what is typed.
  bool waitForEchoOff(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  void type(std::string_view text);
  // Waits for the process to end and returns what it printed.
  Outcome finish();
  // What the console showed of the typing so far (its echo).
  const std::string& echoed() const { return echoed_; }

 private:
  // Reads whatever is ready, waiting at most timeout; false when nothing
  // more can come.
  bool pump(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int master_ = -1, slave_ = -1, out_ = -1, err_ = -1;
  Outcome outcome_;
  std::string echoed_;
};

}  // namespace testing_support
