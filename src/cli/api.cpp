/*
 * Describes the `api` command for the command tree. Its options are shared with the flag callback,
 * which keeps them alive after apiCommand returns; running it goes to notAvailable.
 */
#include <memory>

#include "cli/groups.h"

namespace cli {
namespace {

struct apiOptions {
  std::string data;
};

}  // namespace

Command apiCommand() {
  auto o = std::make_shared<apiOptions>();
  return Command{
      .name = "api",
      .args = "[METHOD] PATH",
      .summary = "send an authenticated request to /api/v1 and print the response ({product} in PATH is replaced)",
      .flags = [o](FlagSet& fs) { fs.String("data", &o->data, "request body: JSON text, @file, or @- for stdin"); },
      .run = notAvailable("api"),
  };
}

}  // namespace cli
