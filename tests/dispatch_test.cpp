// Dispatch, help texts and exit codes of the command line.
#include <gtest/gtest.h>

#include "support/cli.h"
#include "support/terminal.h"

namespace {

using testing_support::Ruvelo;

// Compared byte for byte, so a new command, a changed summary or another order in the list has to
// be repeated here. Which stream it is expected on depends on the row of the table below.
const char* const kUsage =
    "ruvelo — command line client for Ruvelo\n\n"
    "Usage:\n  ruvelo [global flags] <command> [arguments]\n\nCommands:\n"
    "  agent-guide  print a usage guide for AI agents (paste it into AGENTS.md or CLAUDE.md)\n"
    "  api          send an authenticated request to /api/v1 and print the response ({product} in PATH is replaced)\n"
    "  campaign     testing campaigns\n"
    "  capability   capabilities (testable feature areas)\n"
    "  comment      comments on any item\n"
    "  completion   print the shell completion script, e.g. `source <(ruvelo completion bash)`\n"
    "  component    components (structural parts of the product)\n"
    "  constraint   constraints: rules that are met or violated\n"
    "  context      product briefing for agents: structure, constraints, current work, open defects, testing\n"
    "  defect       defects (bugs and issues)\n"
    "  doc          documents: protocols, schemas and other texts that define the product\n"
    "  export       export the product structure, documents, constraints and requirements as a Markdown specification\n"
    "  init         create .ruvelo.json for this repository (server and product); --agents also sets up AI agents\n"
    "  login        store a personal access token for the server\n"
    "  logout       remove the stored token for the server\n"
    "  mcp          run a Model Context Protocol server on stdin/stdout for AI agents\n"
    "  product      products on the server\n"
    "  req          requirements and tasks\n"
    "  task         tasks (shorthand for `req … --kind task`)\n"
    "  test         test cases\n"
    "  update       update ruvelo to the newest release, or to VERSION; --check only reports\n"
    "  utest        record automated test results in the active testing campaign (reads stdin without files)\n"
    "  version      show the client version and, if a server is configured, the server version\n"
    "  whoami       show the authenticated user, server and product in effect\n"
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

// The left column is 20 characters wide. "status <FR-12|ID> <status>" has 26, so its description
// follows after a single space instead of lining up with the others.
const char* const kReqUsage =
    "Usage: ruvelo req <command> [flags]\n\n"
    "requirements and tasks\n\n"
    "Commands:\n"
    "  list                 list requirements and tasks\n"
    "  show <FR-12|ID>      show one item with description, definition of done, tests, defects and comments\n"
    "  status <FR-12|ID> <status> move an item to another status by name (developer role)\n"
    "  create               create a task or requirement, e.g. to split up a requirement (owner role)\n";

// Flags are listed in alphabetical order in the style of Go's flag package: one dash, the value's
// type, then the description on a line of its own after four spaces and a tab. The double dash is
// accepted as well, as in --output below.
const char* const kReqShowUsage =
    "Usage: ruvelo req show <FR-12|ID> [flags]\n\n"
    "show one item with description, definition of done, tests, defects and comments\n\n"
    "Flags:\n"
    "  -allow-http\n    \tallow plain HTTP to non-local servers (env RUVELO_ALLOW_HTTP)\n"
    "  -o string\n    \tshorthand for --output\n"
    "  -output string\n    \toutput format: table, md or json (env RUVELO_OUTPUT)\n"
    "  -product string\n    \tproduct ID (env RUVELO_PRODUCT)\n"
    "  -server string\n    \tRuvelo server URL (env RUVELO_SERVER)\n";

// One command line with everything it must produce.
struct Expect {
  std::vector<std::string> args;
  int code;
  // Both streams are compared in full, so an empty string demands that nothing was written there.
  std::string out, err;
};

// Help asked for with the word help goes to standard output, and the flags -h and --help print to
// standard error for the program and for a single command, all with code 0. A group such as req is
// the exception: its --help goes to standard output. Mistakes print to standard error and exit
// with 1.
TEST(Dispatch, HelpAndUsageErrors) {
  // After a group name the next word is taken as the command, so "req -o json list" fails on "req
  // -o", and "req -help" with one dash is unknown while "req --help" is help. Names are
  // case-sensitive: "Req" is not req. The help command forgives an unknown name and falls back to
  // the nearest level it knows, the whole usage or that of req. A bad output format is quoted as
  // typed, blanks and capitals included.
  const Expect cases[] = {
      {{}, 1, "", kUsage},
      {{"-o", "json"}, 1, "", kUsage},
      {{"help"}, 0, kUsage, ""},
      {{"help", "nosuch"}, 0, kUsage, ""},
      {{"-h"}, 0, "", kUsage},
      {{"--help"}, 0, "", kUsage},
      {{"help", "req", "show"}, 0, kReqShowUsage, ""},
      {{"help", "req", "nosuch"}, 0, kReqUsage, ""},
      {{"help", "req"}, 0, kReqUsage, ""},
      {{"req"}, 1, "", kReqUsage},
      {{"req", "--help"}, 0, kReqUsage, ""},
      {{"req", "help"}, 0, kReqUsage, ""},
      {{"req", "-help"}, 1, "", std::string("ruvelo: unknown command \"req -help\"\n\n") + kReqUsage},
      {{"req", "-o", "json", "list"}, 1, "", std::string("ruvelo: unknown command \"req -o\"\n\n") + kReqUsage},
      {{"Req", "list"}, 1, "", std::string("ruvelo: unknown command \"Req\"\n\n") + kUsage},
      {{"req", "show", "--help"}, 0, "", kReqShowUsage},
      {{"req", "show", "FR-1", "-h"}, 0, "", kReqShowUsage},
      {{"req", "show", "FR-1", "--bogus"}, 1, "", std::string("flag provided but not defined: -bogus\n") + kReqShowUsage},
      {{"-x"}, 1, "", std::string("flag provided but not defined: -x\n") + kUsage},
      {{"-o", "yaml", "version"}, 1, "", "ruvelo: unknown output format \"yaml\" (want table, md or json)\n"},
      {{"version", "--output", " YAML "}, 1, "", "ruvelo: unknown output format \" YAML \" (want table, md or json)\n"},
  };
  // No server or token is set here; the rows deal with usage, help and flag values.
  const Ruvelo ruvelo;
  for (const Expect& c : cases) {
    const auto o = ruvelo(c.args);
    // Joins the arguments as a label, since a failure inside the loop would not otherwise tell
    // which row it came from.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(o.code, c.code) << joined;
    EXPECT_EQ(o.out, c.out) << joined;
    EXPECT_EQ(o.err, c.err) << joined;
  }
}

// At a console a mistyped name gets one more line after the usage, naming
// what was probably meant, so that it is the line left on screen. Piped,
// the text stays as above.
TEST(Dispatch, ConsoleHintsTheNearestName) {
  if (testing_support::UnderWindows()) GTEST_SKIP() << testing_support::kNoPseudoTerminals;
  // The expected text is the end of the terminal's output, line break included. A wrong subcommand
  // is answered with its group, "req show", while a wrong first word is answered alone: "campain
  // status" gives "campaign". Flags are matched both before and after the command name.
  const struct {
    std::vector<std::string> args;
    std::string last;
  } cases[] = {
      {{"whoam"}, "ruvelo: did you mean \"whoami\"?\n"},
      {{"req", "shwo", "FR-2"}, "ruvelo: did you mean \"req show\"?\n"},
      {{"campain", "status"}, "ruvelo: did you mean \"campaign\"?\n"},
      {{"req", "list", "--stauts", "Done"}, "ruvelo: did you mean \"--status\"?\n"},
      {{"-o", "json", "--sever", "x", "version"}, "ruvelo: did you mean \"--server\"?\n"},
  };
  const Ruvelo ruvelo;
  for (const auto& c : cases) {
    // The terminal yields one text with usage and hint together, which is why only its end is
    // compared.
    const testing_support::TerminalOutcome o = testing_support::runOnTerminal(ruvelo.invocation(c.args));
    EXPECT_EQ(o.code, 1) << c.args[0];
    // Guards the subtraction in the next check: the sizes are unsigned, so a shorter output would
    // wrap round to a huge position and substr would throw.
    ASSERT_GE(o.terminal.size(), c.last.size()) << c.args[0];
    EXPECT_EQ(o.terminal.substr(o.terminal.size() - c.last.size()), c.last) << o.terminal;
    // Runs the same arguments again with standard error captured, where the hint must be absent.
    EXPECT_EQ(ruvelo(c.args).err.find("did you mean"), std::string::npos) << c.args[0];
  }
  // Nothing near: no hint at all.
  const testing_support::TerminalOutcome far = testing_support::runOnTerminal(ruvelo.invocation({"xyzzy"}));
  // Searches the whole text, not just its last line, because a hint anywhere would be wrong.
  EXPECT_EQ(far.terminal.find("did you mean"), std::string::npos);
}

// A value from the environment is checked like one given with -o and gets the same message, which
// does not say where the value came from.
TEST(Dispatch, OutputFromTheEnvironment) {
  Ruvelo ruvelo;
  // Needs an object of its own that is not const, as the variable is set for this test alone.
  ruvelo.env["RUVELO_OUTPUT"] = "xml";
  const auto o = ruvelo({"version"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: unknown output format \"xml\" (want table, md or json)\n");
}

// Looks for single lines instead of the full text, so other flags of the command may change
// without touching this test.
TEST(Dispatch, CommandHelpListsOwnFlagsWithDefaults) {
  const auto o = Ruvelo()({"help", "test", "sync"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("Usage: ruvelo test sync [report files…] [flags]\n"), std::string::npos);
  // A default is printed when the flag has one, here "auto"; the flags of req show above have none
  // and end after the description.
  EXPECT_NE(o.out.find("  -format string\n    \treport format: auto, go-json, go-text, junit, trx, nunit3, xunit2, cucumber or tap (default \"auto\")\n"),
            std::string::npos);
  // A switch takes no value, so no type word follows its name.
  EXPECT_NE(o.out.find("  -dry-run\n    \tlist the test cases that would be created\n"), std::string::npos);
  // Global values parsed before the command name show as the default.
  const auto bound = Ruvelo()({"-o", "json", "req", "show", "--help"});
  // Read from err because --help writes there, unlike the help command above. The -o json ahead of
  // the command name has become the default of the command's own flag.
  EXPECT_NE(bound.err.find("  -o string\n    \tshorthand for --output (default \"json\")\n"), std::string::npos);
}

}  // namespace
