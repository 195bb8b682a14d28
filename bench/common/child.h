// Measuring in a fresh process: a benchmark starts itself again with
// arguments that say what to measure, so that the peak memory it reads is
// that of one measurement alone.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Runs this executable with args (args[0] its name) and returns what it
// printed; exits the benchmark when the child fails.
std::string RunSelf(const std::vector<std::string>& args);

}  // namespace bench
