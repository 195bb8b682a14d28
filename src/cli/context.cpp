/*
 * Describes the `context` command, which declares neither arguments nor flags of its own.
 */
#include "cli/groups.h"

namespace cli {

Command contextCommand() {
  return Command{
      .name = "context",
      .summary = "product briefing for agents: structure, constraints, current work, open defects, testing",
      .run = notAvailable("context"),
  };
}

}  // namespace cli
