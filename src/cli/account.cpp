/*
 * Describes the login, logout and whoami commands as Command values, each with a name, a summary
 * and a run handler that notAvailable makes from the same name.
 */
#include "cli/groups.h"

namespace cli {

Command loginCommand() {
  return Command{
      .name = "login",
      .summary = "store a personal access token for the server",
      .run = notAvailable("login"),
  };
}

Command logoutCommand() {
  return Command{
      .name = "logout",
      .summary = "remove the stored token for the server",
      .run = notAvailable("logout"),
  };
}

Command whoamiCommand() {
  return Command{
      .name = "whoami",
      .summary = "show the authenticated user, server and product in effect",
      .run = notAvailable("whoami"),
  };
}

}  // namespace cli
