/*
 * Builds the list, show, status and create commands for a group of backlog items. requirementGroup
 * hands the same name and kind to the four builders, so one implementation can serve groups that
 * differ only in these: a fixed kind applies throughout, while an empty one leaves the choice to
 * the --kind flag where there is one. Each run checks its arguments, opens a session, makes one
 * session call and prints the result. Show, status and create print a single item through
 * emitRequirement, and list has its own rendering.
 */
#include <memory>

#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/classify.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "cli/render/requirements.h"

namespace cli {
namespace {

// Shared by list and create, so both offer the same completions for --kind.
FlagSet::Completion requirementKinds() { return FlagSet::Completion::Words(ops::RequirementKinds()); }

struct requirementListOptions {
  std::string kind, status, category, sprint, search;
  bool open = false, active = false, coarse = false;
  int64_t limit = 0;
};

struct requirementCreateOptions {
  // Used when the group fixes no kind and --kind is not given, so a plain create makes a task. The
  // list options start with an empty kind instead, which stands for both.
  std::string kind = "task";
  std::string title, category, parent, status;
  // These are turned into text only when the command runs, by value(), which needs the app and can
  // fail.
  textFlags body, dod;
};

// A requirement or task as every requirement command prints it.
base::Error emitRequirement(App& app, const ops::RequirementDetail& d) {
  return app.emitMarkdown(d, [&](base::Writer& w, output::Format) { return render::Requirement(w, d); });
}

// The lambdas copy group and fixedKind, because they run after this function has returned and its
// reference parameters may be gone.
Command requirementList(const std::string& group, const std::string& summary, const std::string& fixedKind) {
  auto o = std::make_shared<requirementListOptions>();
  return Command{
      .name = group + " list",
      .summary = "list " + summary,
      .flags =
          [o, fixedKind](FlagSet& fs) {
            // With a fixed kind the flag is not registered at all, so such a group does not offer
            // a choice it would ignore.
            if (fixedKind.empty()) {
              fs.String("kind", &o->kind, "requirement or task (default: both)", requirementKinds());
            }
            fs.String("status", &o->status, "status name", ValueCompletion::Product("requirement-statuses"));
            fs.String("category", &o->category, "category prefix or name");
            fs.String("sprint", &o->sprint, "sprint name or ID, or \"current\"");
            fs.String("search", &o->search, "text in title or identifier");
            fs.Bool("open", &o->open, "only items whose status is not closed");
            fs.Bool("active", &o->active, "only items activated for work");
            fs.Bool("coarse", &o->coarse, "only items that need refinement");
            fs.Int("limit", &o->limit, "show at most N items");
          },
      .run = [o, group, fixedKind](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs(group + " list", args)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        // The flag values are passed on as typed; names such as the status or the sprint are not
        // checked here. A fixed kind takes precedence over the option.
        const ops::RequirementQuery q{.Kind = fixedKind.empty() ? o->kind : fixedKind,
                                      .Status = o->status,
                                      .Category = o->category,
                                      .Sprint = o->sprint,
                                      .Search = o->search,
                                      .Open = o->open,
                                      .Active = o->active,
                                      .Coarse = o->coarse,
                                      .Limit = o->limit};
        auto list = (*s)->ListRequirements(ctx, q);
        // The error goes through usageIfInput here, as in status and create, while show returns it
        // unchanged.
        if (!list.ok()) return usageIfInput(list.error());
        return app.emit(*list, [&](base::Writer& w, output::Format f) { return render::Requirements(w, f, *list); });
      },
  };
}

Command requirementShow(const std::string& group, const std::string& fixedKind) {
  return Command{
      .name = group + " show",
      .args = "<FR-12|ID>",
      .operands = {ValueCompletion::Product("requirements")},
      .summary = "show one item with description, definition of done, tests, defects and comments",
      .run = [group, fixedKind](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // Exactly one reference is expected, and it is checked before a session is opened.
        auto ref = oneArg(group + " show", "<identifier|ID>", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // The group's kind goes along with the reference; it is empty when the group covers both
        // kinds.
        auto detail = (*s)->ShowRequirement(ctx, *ref, fixedKind);
        if (!detail.ok()) return detail.error();
        return emitRequirement(app, *detail);
      },
  };
}

Command requirementStatus(const std::string& group, const std::string& fixedKind) {
  return Command{
      .name = group + " status",
      .args = "<FR-12|ID> <status>",
      .operands = {ValueCompletion::Product("requirements"), ValueCompletion::Product("requirement-statuses")},
      .summary = "move an item to another status by name (developer role)",
      .run = [group, fixedKind](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // Yields a pair: the item first, then the status name.
        auto parts = statusArgs(group + " status", args);
        if (!parts.ok()) return parts.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Filled by position in the order item, status, kind. All three are strings, so a swap
        // would still compile.
        auto detail = (*s)->SetRequirementStatus(ctx, {parts->first, parts->second, fixedKind});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitRequirement(app, *detail);
      },
  };
}

Command requirementCreate(const std::string& group, const std::string& fixedKind) {
  auto o = std::make_shared<requirementCreateOptions>();
  return Command{
      .name = group + " create",
      .summary = "create a task or requirement, e.g. to split up a requirement (owner role)",
      .flags =
          [o, fixedKind](FlagSet& fs) {
            // Registered under the same condition that the run uses to read it, so the two must
            // change together.
            if (fixedKind.empty()) fs.String("kind", &o->kind, "task or requirement", requirementKinds());
            fs.String("title", &o->title, "title (required)");
            fs.String("category", &o->category, "category prefix or name (default: the product's default)");
            fs.String("parent", &o->parent, "identifier of the requirement this item refines, e.g. FR-12");
            fs.String("status", &o->status, "initial status name", ValueCompletion::Product("requirement-statuses"));
            o->body.bind(fs, "body", "Markdown description");
            o->dod.bind(fs, "dod", "Markdown definition of done");
          },
      .run = [o, fixedKind](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // The group name is not captured here, so the command name for the message is derived from
        // the kind: none gives "req create", a fixed one gives "task create".
        if (base::Error e = noArgs(fixedKind.empty() ? "req create" : "task create", args)) return e;
        // Trimming serves the check alone: a title of blanks is refused, but an accepted title is
        // sent as typed.
        if (base::TrimSpace(o->title).empty()) return usageError("--title is required");
        // Both texts are read before the session is opened, so a bad --body or --dod ends the
        // command without creating anything.
        auto body = o->body.value(app, "body");
        if (!body.ok()) return body.error();
        auto dod = o->dod.value(app, "dod");
        if (!dod.ok()) return dod.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Category, parent and status may be empty, which means the flag was not given; the values
        // are passed on without a check here.
        auto detail = (*s)->CreateBacklogItem(ctx, {.Kind = fixedKind.empty() ? o->kind : fixedKind,
                                                    .Title = o->title,
                                                    .Category = o->category,
                                                    .Parent = o->parent,
                                                    .Status = o->status,
                                                    .Description = *body,
                                                    .DefinitionOfDone = *dod});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitRequirement(app, *detail);
      },
  };
}

}  // namespace

// The name becomes the prefix of each subcommand, so "req" gives "req list". The summary is used
// twice, for the group and after the word "list" for its list command, so it must read well in
// both places.
Command requirementGroup(const std::string& name, const std::string& summary, const std::string& kind) {
  return Command{
      .name = name,
      .summary = summary,
      .subs = {requirementList(name, summary, kind), requirementShow(name, kind), requirementStatus(name, kind),
               requirementCreate(name, kind)},
  };
}

}  // namespace cli
