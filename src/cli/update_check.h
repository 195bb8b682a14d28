// The background check for a newer release: started before an interactive
// command runs, at most once a day, and its one-line notice printed after
// the command's own output.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "base/context.h"
#include "cli/command.h"

namespace cli {

struct updateCheck {
  base::Clock::time_point deadline;  // two seconds after the check started
  // Becomes ready when the fetch ended, successfully or not, with the
  // notice to print ("" when there is none).
  std::future<std::string> done;
  std::thread fetch;

  // A fetch still running is abandoned with the process.
  ~updateCheck() {
    if (fetch.joinable()) fetch.detach();
  }
};

// A check in the background, or none: only for a terminal's standard
// error, never for mcp or update, in CI or with RUVELO_NO_UPDATE_CHECK,
// without a release site or a key to check releases with, from a
// development build, or within a day of the
// last successful check.
std::unique_ptr<updateCheck> startUpdateCheck(const base::Context& ctx, App& app, const Command& cmd);

// Prints the notice if the check found a newer release before its
// deadline; waits at most until then. None does nothing.
void finish(updateCheck* check, App& app);

}  // namespace cli
