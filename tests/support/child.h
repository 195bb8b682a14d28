// A program running beside the test and spoken to line by line: what it
// writes to standard output is read a line at a time, what it writes to
// standard error is collected, and its input can be closed or the program
// signalled while it runs.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "support/process.h"

namespace testing_support {

class Child {
 public:
  explicit Child(const Invocation& inv);
  // Kills the program if it still runs.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Writes text to the program's input, reading its output meanwhile so
  // neither side waits for the other.
  void write(std::string_view text);
  // The next line of output without its line end; none when the output
  // ended or nothing came within the timeout.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Everything it writes from now until it closes its output.
  std::string readRest(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  void closeInput();
  void signal(int sig);
  // The exit code, or -1 when it still runs after the timeout.
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  const std::string& err() const { return err_; }

 private:
  // Moves what is ready on the output streams into the buffers, waiting at
  // most timeout for something; false when nothing came.
  bool pump(std::chrono::milliseconds timeout);

  // The started program and the test's ends of the pipes to its streams.
  struct Process {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
  };
  static Process start(const Invocation& inv);

  Process proc_;
  bool exited_ = false;
  bool outOpen_ = true, errOpen_ = true;
  std::string out_, err_;
};

}  // namespace testing_support
