// The process's standard streams and its console: whether each stream is a
// terminal, the terminal's size, and a secret read from it without echo.
#pragma once

#include <string>

#include "base/io.h"
#include "base/result.h"

namespace base {

enum class StandardStream { Input, Output, Error };

Reader& StandardInput();
Writer& StandardOutput();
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
