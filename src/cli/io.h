// The process's outside world as one record. Commands touch streams, the
// environment and files only through it, so tests can drive them with
// substitutes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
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
  // Tells an empty variable from an unset one (none); may be empty, and
  // then Getenv's answer counts.
  std::function<std::optional<std::string>(std::string_view)> LookupEnv;
  std::string Cwd;
  bool StdinIsTTY = false;
  // Reads one line from the console without echo (for tokens); may be empty.
  std::function<base::Result<std::string>()> ReadSecret;
  bool StderrIsTTY = false;
  // The path of the running executable; may be empty.
  std::function<base::Result<std::string>()> Executable;
  bool StdoutIsTTY = false;
  // The size of the terminal that standard output is, in characters;
  // zero where unknown. May be empty.
  struct ConsoleSize {
    int columns = 0, rows = 0;
  };
  std::function<ConsoleSize()> StdoutSize;
  // Starts a pager, a command line of the user's shell that reads what is
  // written to it and shows it on the terminal. May be empty.
  std::function<base::Result<std::unique_ptr<base::Writer>>(const std::string& command)> StartPager;
};

}  // namespace cli
