/*
 * Describes the version command, which adds no flags or arguments of its own.
 */
#include "cli/groups.h"

namespace cli {

Command versionCommand() {
  return Command{
      .name = "version",
      .summary = "show the client version and, if a server is configured, the server version",
      .run = notAvailable("version"),
  };
}

}  // namespace cli
