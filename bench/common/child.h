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

// What the kernel counted for one program run: processor time (user and
// system) and peak resident memory.
struct Usage {
  double seconds = 0;
  long peakKB = 0;
};

// Runs args (args[0] the program's path) with env as its whole environment,
// the file input as its standard input and its standard output discarded;
// exits the benchmark when the program fails.
Usage RunMeasured(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& input);

}  // namespace bench
