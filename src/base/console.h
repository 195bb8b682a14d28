// The process's standard streams and its console: whether each stream is a
// terminal, the terminal's size, and a secret read from it without echo.
#pragma once

#include <string>

#include "base/context.h"
#include "base/io.h"
#include "base/result.h"

namespace base {

enum class StandardStream { Input, Output, Error };

// The standard streams. Reads of standard input and writes to standard
// output end when ctx is done (the first call's; every call gives the same
// stream); standard error stays writable for the message that says so.
// Failed writes name the stream ("write stdout: ...").
Reader& StandardInput(const Context& ctx);
Writer& StandardOutput(const Context& ctx);
Writer& StandardError();

// Whether the stream is a terminal.
bool IsConsole(StandardStream stream);

struct ConsoleSize {
  int Columns = 0, Rows = 0;
};
// The size of the terminal standard output writes to; zero when it is not
// one.
ConsoleSize OutputConsoleSize();

// One line from the console with echo switched off, without its line end.
// The caller ends the prompt's line itself. An interrupt ends the read
// (ErrCanceled), so the console gets its echo back before the process
// stops.
Result<std::string> ReadSecretLine();

}  // namespace base
