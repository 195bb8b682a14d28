// Command lines of Windows programs: each program splits its one command
// line into arguments itself, most by the C runtime's rules, and the
// system finds a program by PATH and PATHEXT.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The command line that the C runtime's rules split into args again,
// whatever spaces, quotes and backslashes they hold.
std::string QuoteCommandLine(const std::vector<std::string>& args);

// The program file that name means: name itself when it has a directory
// part, else the first directory of searchPath (";"-separated) that holds
// it. A name without one of pathExtensions' extensions (".COM;.EXE;...")
// gets each in turn. Only programs that start without a shell count: a
// batch file (.bat, .cmd) is passed over.
std::optional<std::string> FindProgram(std::string_view name, std::string_view searchPath,
                                       std::string_view pathExtensions);

}  // namespace base
