#include <memory>

#include "cli/groups.h"

namespace cli {
namespace {

struct mcpOptions {
  bool readOnly = false;
};

}  // namespace

Command mcpCommand() {
  auto o = std::make_shared<mcpOptions>();
  return Command{
      .name = "mcp",
      .summary = "run a Model Context Protocol server on stdin/stdout for AI agents",
      .flags =
          [o](FlagSet& fs) { fs.Bool("read-only", &o->readOnly, "expose only tools that do not change data (recommended)"); },
      .run = notAvailable("mcp"),
  };
}

}  // namespace cli
