// Runs a program with a pseudo-terminal as its standard error, the way a
// person at a console runs it, and collects what the terminal shows (unlike
// ConsoleProcess, which types into a program whose output goes to pipes).
#pragma once

#include <chrono>

#include "support/process.h"

namespace testing_support {

struct TerminalOutcome {
  int code = -1;
  std::string terminal;  // what reached the terminal, line ends as "\n"
  std::string out;       // standard output, when it was not the terminal
  std::chrono::milliseconds took{0};
};

// Standard input and error are the terminal; standard output too unless
// separateOutput, which gives it a pipe of its own.
TerminalOutcome runOnTerminal(const Invocation& inv, bool separateOutput = false);

}  // namespace testing_support
