// The command tree: every command is a node with its help texts, its flags
// and its action.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "cli/flagset.h"

namespace cli {

struct App;

using Args = std::vector<std::string>;
using Action = std::function<base::Error(const base::Context&, App&, const Args&)>;

struct Command {
  std::string name;  // as typed: "req list" for a subcommand
  std::string args;  // positional-argument synopsis for help
  // What the shell completes each operand to; the last entry also serves
  // every later operand.
  std::vector<ValueCompletion> operands;
  std::string summary;
  // Run by the completion scripts, not by people: help, the man page and
  // the completions leave it out, and it never writes to standard error,
  // which is the terminal the user is typing at.
  bool hidden = false;
  // Its output streams, or it talks with the user: never through a pager.
  bool noPager = false;
  // Binds the command's own flags; the variables are captured by run.
  std::function<void(FlagSet&)> flags;
  Action run;  // none for a group
  std::vector<Command> subs;
  // More help, shown after the flags; written only when asked for, so that
  // building the tree stays cheap.
  std::function<std::string()> details;
  // An interrupt is how the command ordinarily ends (a server): it then
  // succeeds. Any other command that was cancelled fails, whatever it
  // returned.
  bool endsOnInterrupt = false;
};

// The top-level commands in table order, with fresh flag variables on
// every call.
std::vector<Command> commands();

}  // namespace cli
