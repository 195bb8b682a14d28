/*
 * Fills the cli::IO record from the running process. The console checks are made once here, while
 * the size, the pager and the secret prompt are functions that do their work when called.
 */
#include "entry/process_io.h"

#include "base/console.h"
#include "base/process.h"
#include "base/process_start.h"

namespace entry {
namespace {

cli::IO::ConsoleSize stdoutSize() {
  const base::ConsoleSize size = base::OutputConsoleSize();
  return {size.Columns, size.Rows};
}

// The caller owns the started program and sees it only as a Writer; a failed start is returned as
// the error.
base::Result<std::unique_ptr<base::Writer>> startPager(const std::string& command) {
  auto program = base::FeedProgram::StartShell(command);
  if (!program.ok()) return program.error();
  return std::unique_ptr<base::Writer>(std::move(*program));
}

}  // namespace

cli::IO processIO(std::string cwd, const base::Context& ctx) {
  // A cancelled command stops waiting for its input or its reader.
  cli::IO io;
  io.Stdin = &base::StandardInput(ctx);
  io.Stdout = &base::StandardOutput(ctx);
  // Unlike the other two streams, this one is not tied to ctx.
  io.Stderr = &base::StandardError();
  // An unset variable reads as empty here; LookupEnv keeps the two apart.
  io.Getenv = [](std::string_view name) { return base::EnvironmentValue(name).value_or(""); };
  io.LookupEnv = base::EnvironmentValue;
  io.Cwd = std::move(cwd);
  io.StdinIsTTY = base::IsConsole(base::StandardStream::Input);
  io.ReadSecret = base::ReadSecretLine;
  io.StderrIsTTY = base::IsConsole(base::StandardStream::Error);
  io.Executable = base::ExecutablePath;
  io.StdoutIsTTY = base::IsConsole(base::StandardStream::Output);
  io.StdoutSize = stdoutSize;
  io.StartPager = startPager;
  return io;
}

}  // namespace entry
