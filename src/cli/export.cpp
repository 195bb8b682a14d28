/*
 * Describes the `export` command, whose flags choose what the specification includes and where it
 * is written.
 */
#include <memory>

#include "cli/groups.h"

namespace cli {
namespace {

struct exportOptions {
  bool tasks = false, drafts = false;
  std::string file, documents;
};

}  // namespace

Command exportCommand() {
  // Owned jointly with the flags callback, which hands out pointers to its fields; a local struct
  // would be gone by the time the flags are parsed.
  auto o = std::make_shared<exportOptions>();
  return Command{
      .name = "export",
      .summary =
          "export the product structure, documents, constraints and requirements as a Markdown specification",
      .flags =
          [o](FlagSet& fs) {
            fs.Bool("tasks", &o->tasks, "include tasks");
            fs.Bool("drafts", &o->drafts, "include draft documents");
            fs.String("file", &o->file, "write the specification to this file instead of stdout");
            fs.String("documents", &o->documents,
                      "write each listed document's content to its own file in this directory (FR-907)");
          },
      .run = notAvailable("export"),
  };
}

}  // namespace cli
