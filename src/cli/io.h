// The process's outside world as one record. Commands touch streams, the
// environment and files only through it, so tests can drive them with
// substitutes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/io.h"
#include "base/result.h"

namespace cli {

struct IO {
  base::Reader* Stdin = nullptr;
  base::Writer* Stdout = nullptr;
  base::Writer* Stderr = nullptr;
  // An unset variable reads as empty.
  std::function<std::string(std::string_view)> Getenv;
  std::string Cwd;
  bool StdinIsTTY = false;
  // Reads one line from the console without echo (for tokens); may be empty.
  std::function<base::Result<std::string>()> ReadSecret;
  bool StderrIsTTY = false;
  // The path of the running executable; may be empty.
  std::function<base::Result<std::string>()> Executable;
};

}  // namespace cli
