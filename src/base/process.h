// Running another program and taking what it prints, within a time limit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/result.h"

namespace base {

// Runs args[0] (looked up in PATH) with the other arguments in the
// directory dir, with no input and its error output discarded, and returns
// its standard output. A program that cannot start, exits with a code
// other than 0, dies of a signal or outlives the limit (it is then killed)
// is an error.
Result<std::string> ProgramOutput(const std::vector<std::string>& args, const std::string& dir,
                                  std::chrono::milliseconds limit);

}  // namespace base
