/*
 * Builds the top-level `update` command, which has no subs and takes its run from notAvailable.
 */
#include <memory>

#include "cli/groups.h"

namespace cli {
namespace {

struct updateOptions {
  bool check = false;
  bool force = false;
};

}  // namespace

Command updateCommand() {
  // Shared with the flags callback, which writes through these pointers after this function has
  // returned.
  auto o = std::make_shared<updateOptions>();
  return Command{
      .name = "update",
      .args = "[VERSION]",
      .summary = "update ruvelo to the newest release, or to VERSION; --check only reports",
      .flags =
          [o](FlagSet& fs) {
            fs.Bool("check", &o->check, "only report whether a newer release exists");
            fs.Bool("force", &o->force,
                    "reinstall the same version, or install one the configured server does not support");
          },
      .run = notAvailable("update"),
  };
}

}  // namespace cli
