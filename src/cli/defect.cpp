/*
 * Describes the `defect` command and its subcommands as Command values, which defectGroup gathers
 * for the rest of the program. List and create bind their flags to heap-allocated options; show
 * and status take positional arguments only and so need no such state. The handlers are obtained
 * from notAvailable with the full command name.
 */
#include <memory>

#include "cli/args.h"
#include "cli/groups.h"

namespace cli {
namespace {

struct defectListOptions {
  bool open = false;
  std::string criticality, status, search;
  // Stays 0 when --limit is not given.
  int64_t limit = 0;
};

struct defectCreateOptions {
  std::string title, criticality, status, test, req;
  textFlags body;
};

Command defectList() {
  // Shared with the flags callback below, because the FlagSet receives raw pointers into it that
  // must outlive this call.
  auto o = std::make_shared<defectListOptions>();
  return Command{
      .name = "defect list",
      .summary = "list defects, most critical first",
      .flags =
          [o](FlagSet& fs) {
            fs.Bool("open", &o->open, "only defects whose status is not closed");
            fs.String("criticality", &o->criticality, "critical, high, medium or low");
            fs.String("status", &o->status, "status name");
            fs.String("search", &o->search, "text in title");
            fs.Int("limit", &o->limit, "show at most N items");
          },
      .run = notAvailable("defect list"),
  };
}

Command defectShow() {
  return Command{
      .name = "defect show",
      .args = "<short ID|ID>",
      .summary = "show one defect with description, links and comments",
      .run = notAvailable("defect show"),
  };
}

Command defectStatus() {
  return Command{
      .name = "defect status",
      .args = "<DF-17|ID> <status>",
      .summary = "move a defect to another status by name (developer role)",
      .run = notAvailable("defect status"),
  };
}

Command defectCreate() {
  auto o = std::make_shared<defectCreateOptions>();
  return Command{
      .name = "defect create",
      .summary = "report a defect, optionally linked to a test case and a requirement (tester role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("title", &o->title, "title (required)");
            // The field starts out empty: the default "medium" is named in the help but not set
            // here.
            fs.String("criticality", &o->criticality, "critical, high, medium (default) or low");
            fs.String("status", &o->status, "initial status name");
            // Both links are plain text at this point; binding does not check that the test case
            // or requirement exists.
            fs.String("test", &o->test, "test case revealing the defect: test identifier, short ID or ID");
            fs.String("req", &o->req, "requirement or task the defect violates, e.g. FR-12");
            o->body.bind(fs, "body", "Markdown description");
          },
      .run = notAvailable("defect create"),
  };
}

}  // namespace

Command defectGroup() {
  return Command{
      .name = "defect",
      .summary = "defects (bugs and issues)",
      .subs = {defectList(), defectShow(), defectStatus(), defectCreate()},
  };
}

}  // namespace cli
