/*
 * Describes the utest command: its name, its help line, its flags and what runs it. The flags are
 * bound to one utestOptions object that the command keeps alive.
 */
#include <memory>

#include "cli/args.h"
#include "cli/groups.h"

namespace cli {
namespace {

struct utestOptions {
  reportFlags report;
  std::string env, campaign, revision, branch;
  bool dryRun = false, exitCode = false;
};

}  // namespace

Command utestCommand() {
  // The flag set is handed plain pointers into this object. The closure holds a share of it, so it
  // lives as long as any copy of the Command, and all copies write to the same options.
  auto o = std::make_shared<utestOptions>();
  return Command{
      .name = "utest",
      .args = "[report files…]",
      .summary = "record automated test results in the active testing campaign (reads stdin without files)",
      .flags =
          [o](FlagSet& fs) {
            o->report.bind(fs, "do not copy stdin to stdout");
            fs.String("env", &o->env, "runtime environment of this run, e.g. linux-amd64");
            fs.String("campaign", &o->campaign, "campaign name or ID (default: the active campaign)");
            fs.String("revision", &o->revision, "VCS revision tested (default: from CI variables or git)");
            fs.String("branch", &o->branch, "VCS branch tested (default: from CI variables or git)");
            fs.Bool("dry-run", &o->dryRun, "show how tests map to test cases without recording anything");
            fs.Bool("exit-code", &o->exitCode, "exit 4 if any test failed");
          },
      .run = notAvailable("utest"),
  };
}

}  // namespace cli
