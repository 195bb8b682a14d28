// Runs the ruvelo executable under test in a clean environment.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

// The build's own executable.
const char* RuveloBinary();

struct Ruvelo {
  std::map<std::string, std::string> env;  // added to a minimal environment
  std::string cwd;
  std::string program;  // empty: the build's executable

  Outcome operator()(std::vector<std::string> args, std::string input = "") const;
  // What operator() runs, for tests that start the process themselves.
  Invocation invocation(std::vector<std::string> args, std::string input = "") const;
};

}  // namespace testing_support
