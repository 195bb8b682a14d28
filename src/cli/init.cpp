/*
 * Describes the init and agent-guide commands as Command records, each with the handler that
 * notAvailable gives for its name. Only init has flags.
 */
#include <memory>

#include "cli/groups.h"

namespace cli {
namespace {

struct initOptions {
  std::string dir;
  bool force = false;
  bool agents = false;
};

}  // namespace

Command initCommand() {
  // Shared, because the flags callback runs after this function has returned: its captured copy of
  // the pointer keeps alive the record that the FlagSet writes into.
  auto o = std::make_shared<initOptions>();
  return Command{
      .name = "init",
      .summary = "create .ruvelo.json for this repository (server and product); --agents also sets up AI agents",
      .flags =
          [o](FlagSet& fs) {
            // dir starts empty, so help adds no default note and the usage text names the default
            // itself.
            fs.String("dir", &o->dir, "directory to write .ruvelo.json to (default: repository root)");
            fs.Bool("force", &o->force, "overwrite an existing .ruvelo.json (and the ruvelo entry in .mcp.json)");
            fs.Bool("agents", &o->agents,
                    "also register the MCP server in .mcp.json and add the agent guide to CLAUDE.md or AGENTS.md");
          },
      .run = notAvailable("init"),
  };
}

Command agentGuideCommand() {
  return Command{
      .name = "agent-guide",
      .summary = "print a usage guide for AI agents (paste it into AGENTS.md or CLAUDE.md)",
      .run = notAvailable("agent-guide"),
  };
}

}  // namespace cli
