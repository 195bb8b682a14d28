/*
 * Builds the `defect` command with subcommands to list, show, move and report defects. Flags are
 * parsed into an options object shared with the handler; operands and required flags are checked
 * before a session is opened, and one session call then does the work. Show, status and create
 * each get a full defect back and print it through one helper, so the user sees the resulting
 * state without a second command.
 */
#include <memory>

#include "cli/app.h"
#include "cli/args.h"
#include "cli/classify.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "cli/render/quality.h"

namespace cli {
namespace {

// Used by both list and create, so the two offer the same words, taken from the ops layer.
FlagSet::Completion criticalities() { return FlagSet::Completion::Words(ops::Criticalities()); }

// The initial values stand for flags not given: no restriction to open defects, empty filter texts
// and a limit of 0.
struct defectListOptions {
  bool open = false;
  std::string criticality, status, search;
  int64_t limit = 0;
};

// Apart from the title these may stay empty; the handler passes empty values on and does not fill
// in defaults itself.
struct defectCreateOptions {
  std::string title, criticality, status, test, req;
  textFlags body;
};

// A defect as every defect command prints it.
base::Error emitDefect(App& app, const ops::DefectDetail& d) {
  return app.emitMarkdown(d, [&](base::Writer& w, output::Format) { return render::Defect(w, d); });
}

Command defectList() {
  // Owned jointly by the two closures below, because the flag set writes through pointers into it
  // long after this function has returned.
  auto o = std::make_shared<defectListOptions>();
  return Command{
      .name = "defect list",
      .summary = "list defects, most critical first",
      .flags =
          [o](FlagSet& fs) {
            fs.Bool("open", &o->open, "only defects whose status is not closed");
            fs.String("criticality", &o->criticality, "critical, high, medium or low", criticalities());
            fs.String("status", &o->status, "status name", ValueCompletion::Product("defect-statuses"));
            fs.String("search", &o->search, "text in title");
            fs.Int("limit", &o->limit, "show at most N items");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("defect list", args)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Positional, and three of the values are strings in a row, so the order must follow the
        // fields of the receiving type. `--open` and `--status` are passed on together; nothing
        // here treats them as exclusive.
        auto list = (*s)->ListDefects(ctx, {o->open, o->criticality, o->status, o->search, o->limit});
        // Filter values such as a status name come from the user, so errors pass through
        // usageIfInput here, unlike in `defect show`, which returns them unchanged.
        if (!list.ok()) return usageIfInput(list.error());
        return app.emit(*list, [&](base::Writer& w, output::Format f) { return render::Defects(w, f, *list); });
      },
  };
}

Command defectShow() {
  return Command{
      .name = "defect show",
      .args = "<short ID|ID>",
      .operands = {ValueCompletion::Product("defects")},
      .summary = "show one defect with description, links and comments",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("defect show", "<short ID|ID>", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto detail = (*s)->ShowDefect(ctx, *ref);
        if (!detail.ok()) return detail.error();
        return emitDefect(app, *detail);
      },
  };
}

Command defectStatus() {
  return Command{
      .name = "defect status",
      .args = "<DF-17|ID> <status>",
      .operands = {ValueCompletion::Product("defects"), ValueCompletion::Product("defect-statuses")},
      .summary = "move a defect to another status by name (developer role)",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // Splits the operands into the defect's reference and the name of the new status, which
        // the call below takes in that order.
        auto parts = statusArgs("defect status", args);
        if (!parts.ok()) return parts.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // The answer is the defect after the move, so no separate fetch is needed before printing.
        auto detail = (*s)->SetDefectStatus(ctx, {parts->first, parts->second});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitDefect(app, *detail);
      },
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
            fs.String("criticality", &o->criticality, "critical, high, medium (default) or low", criticalities());
            fs.String("status", &o->status, "initial status name", ValueCompletion::Product("defect-statuses"));
            fs.String("test", &o->test, "test case revealing the defect: test identifier, short ID or ID");
            fs.String("req", &o->req, "requirement or task the defect violates, e.g. FR-12");
            o->body.bind(fs, "body", "Markdown description");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("defect create", args)) return e;
        // Tested ahead of the body, so a forgotten title is reported before any file or standard
        // input is read.
        if (o->title.empty()) return usageError("--title is required");
        auto body = o->body.value(app, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Named fields keep the four neighbouring strings from being mixed up. C++ demands that
        // they appear in the order in which the type declares them, so a new field has to go in
        // its proper place.
        auto detail = (*s)->CreateDefect(ctx, {.Title = o->title,
                                               .Description = *body,
                                               .Criticality = o->criticality,
                                               .Status = o->status,
                                               .TestCase = o->test,
                                               .Requirement = o->req});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitDefect(app, *detail);
      },
  };
}

}  // namespace

// Sets the order of the subcommands and is the one entry point for other files; the builders above
// are local to this one.
Command defectGroup() {
  return Command{
      .name = "defect",
      .summary = "defects (bugs and issues)",
      .subs = {defectList(), defectShow(), defectStatus(), defectCreate()},
  };
}

}  // namespace cli
