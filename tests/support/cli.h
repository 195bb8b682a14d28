// Runs the ruvelo executable under test in a clean environment.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

struct Ruvelo {
  std::map<std::string, std::string> env;  // added to a minimal environment
  std::string cwd;

  Outcome operator()(std::vector<std::string> args, std::string input = "") const;
  // The same invocation, to start it some other way.
  Invocation invocation(std::vector<std::string> args, std::string input = "") const;
};

}  // namespace testing_support
