// What the process was started with: its arguments and its environment,
// as UTF-8 texts on every system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The arguments after the program's name. main's argc and argv are those
// on POSIX systems; Windows passes main the arguments in the system's
// code page, so they are read again from the UTF-16 command line there.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The value of the environment variable name, or nothing when it is not
// set.
std::optional<std::string> EnvironmentValue(std::string_view name);

}  // namespace base
