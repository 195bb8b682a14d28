/*
 * Writes the help texts: the list of commands for the program as a whole, and the page of a single
 * command or group. Both methods build the whole text first and pass it to the writer in one call,
 * whose result is ignored. Names are padded into columns by padRight.
 */
#include <algorithm>

#include "base/text.h"
#include "cli/app.h"

namespace cli {
namespace {

// Pads text with blanks on the right to width characters.
std::string padRight(std::string text, size_t width) {
  // Counts characters, not bytes, so that a label such as files… still lines up. Longer text is
  // returned uncut.
  const size_t n = base::CodePoints(text);
  if (n < width) text.append(width - n, ' ');
  return text;
}

}  // namespace

void App::usage(base::Writer& w) const {
  std::vector<Command> cmds = commands();
  std::sort(cmds.begin(), cmds.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  std::string text =
      "ruvelo — command line client for Ruvelo\n\n"
      "Usage:\n  ruvelo [global flags] <command> [arguments]\n\nCommands:\n";
  for (const Command& c : cmds) {
    if (!c.hidden) text += "  " + padRight(c.name, 12) + " " + c.summary + "\n";
  }
  text +=
      "  help         show help for a command, e.g. `ruvelo help req show`\n\n"
      "Global flags:\n"
      "  --server URL     Ruvelo server (env RUVELO_SERVER, .ruvelo.json)\n"
      "  --product ID     product (env RUVELO_PRODUCT, .ruvelo.json)\n"
      "  -o, --output F   table, md or json (env RUVELO_OUTPUT)\n"
      "  --allow-http     allow plain HTTP to non-local servers\n\n"
      "Credentials come from RUVELO_TOKEN or `ruvelo login`.\n"
      "AI agents: `ruvelo agent-guide` explains usage, `ruvelo context` briefs on the product.\n"
      "CI: `go test -json ./... | ruvelo utest --env linux` records results in the active campaign.\n"
      "Exit codes: 0 ok, 1 usage/config, 2 API/auth error, 3 not found, 4 tests failed (utest --exit-code).\n";
  (void)w.Write(text);
}

void App::commandUsage(base::Writer& w, const Command& cmd, const FlagSet* fs) const {
  std::string text;
  if (!cmd.subs.empty()) {
    text = "Usage: ruvelo " + cmd.name + " <command> [flags]\n\n" + cmd.summary + "\n\nCommands:\n";
    for (const Command& sub : cmd.subs) {
      // A subcommand's name repeats the group's: for req and req show, dropping 4 characters
      // leaves show. A name shorter than that would make substr throw.
      std::string label = sub.name.substr(cmd.name.size() + 1);
      if (!sub.args.empty()) label += " " + sub.args;
      text += "  " + padRight(label, 20) + " " + sub.summary + "\n";
    }
    (void)w.Write(text);
    return;
  }
  text = "Usage: ruvelo " + cmd.name;
  if (!cmd.args.empty()) text += " " + cmd.args;
  text += " [flags]\n\n" + cmd.summary + "\n\nFlags:\n";
  if (fs != nullptr) {
    text += fs->Defaults();
  } else {
    // Without a flag set from the caller, one is filled only to print the defaults, with the
    // global flags bound to a throwaway Globals. cmd.flags may be empty, and calling it then would
    // throw.
    Globals fresh;
    FlagSet help("ruvelo " + cmd.name, nullptr);
    fresh.bind(help);
    if (cmd.flags) cmd.flags(help);
    text += help.Defaults();
  }
  if (cmd.details) text += "\n" + cmd.details();
  (void)w.Write(text);
}

}  // namespace cli
