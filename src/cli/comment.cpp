/*
 * Declares the comment command group with its one subcommand, comment add, and binds that
 * subcommand's flags to a shared options object.
 */
#include <memory>

#include "cli/args.h"
#include "cli/groups.h"

namespace cli {
namespace {

struct commentOptions {
  std::string type;
  textFlags body;
};

}  // namespace

Command commentGroup() {
  // The flags lambda keeps a copy of this pointer, so the addresses bound to the flags stay valid
  // after the function returns, as long as the command exists.
  auto o = std::make_shared<commentOptions>();
  return Command{
      .name = "comment",
      .summary = "comments on any item",
      .subs = {Command{
          .name = "comment add",
          .args = "<FR-12|ref>",
          .summary = "add a Markdown comment to a requirement, task, constraint, defect, test case, capability or component",
          .flags =
              [o](FlagSet& fs) {
                fs.String("type", &o->type,
                          "requirement, task, constraint, defect, test_case, capability or component (needed unless "
                          "the ref is an identifier like FR-12)");
                o->body.bind(fs, "body", "comment text (Markdown)");
              },
          .run = notAvailable("comment add"),
      }},
  };
}

}  // namespace cli
