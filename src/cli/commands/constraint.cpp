/*
 * Builds the `constraint` command from one builder function for each of list, show, create and
 * update. The builders that take flags share an options object between flag parsing and the
 * handler. Handlers check the operands first, then open a session, make one call and print the
 * result; show, create and update print through the same helper, so a changed constraint looks
 * just like a shown one.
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

// The words come from the ops layer, so completion offers the list kept there and not a second
// copy held here.
FlagSet::Completion complianceStates() { return FlagSet::Completion::Words(ops::ComplianceStates()); }

struct constraintListOptions {
  std::string category, compliance, search;
  // Stays 0 when --limit is not given, and is passed on like that.
  int64_t limit = 0;
};

// Shared by create and update. Only update binds `given`, because only there does a flag left out
// differ from a flag set to an empty value.
struct constraintWriteOptions {
  std::string title, category, compliance;
  textFlags body;
  flagsSet given;
};

// A constraint as every constraint command prints it.
base::Error emitConstraint(App& app, const ops::ConstraintDetail& d) {
  return app.emitMarkdown(d, [&](base::Writer& w, output::Format) { return render::Constraint(w, d); });
}

Command constraintList() {
  // The flag set gets addresses inside this object and the handler reads it later, after this
  // function has returned. Shared ownership by both closures keeps it alive; a local variable
  // would leave them with dangling pointers.
  auto o = std::make_shared<constraintListOptions>();
  return Command{
      .name = "constraint list",
      .summary = "list constraints (architecture, security, UX rules)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("category", &o->category, "category prefix or name");
            fs.String("compliance", &o->compliance, "not_assessed, met or violated", complianceStates());
            fs.String("search", &o->search, "text in title or identifier");
            fs.Int("limit", &o->limit, "show at most N items");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("constraint list", args)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Filled by position: the first three values are all strings, so swapping two of them
        // would still compile but filter by the wrong field.
        auto list = (*s)->ListConstraints(ctx, {o->category, o->compliance, o->search, o->limit});
        if (!list.ok()) return usageIfInput(list.error());
        return app.emit(*list, [&](base::Writer& w, output::Format f) { return render::Constraints(w, f, *list); });
      },
  };
}

Command constraintShow() {
  return Command{
      .name = "constraint show",
      .args = "<AC-42|ID>",
      .operands = {ValueCompletion::Product("constraints")},
      .summary = "show one constraint with description, capabilities and comments",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("constraint show", "<identifier|ID>", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto detail = (*s)->ShowConstraint(ctx, *ref);
        if (!detail.ok()) return detail.error();
        return emitConstraint(app, *detail);
      },
  };
}

Command constraintCreate() {
  auto o = std::make_shared<constraintWriteOptions>();
  return Command{
      .name = "constraint create",
      .summary = "create a constraint (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("title", &o->title, "the rule, as a short statement (required)");
            fs.String("category", &o->category, "category prefix or name (default: the product's default)");
            fs.String("compliance", &o->compliance, "not_assessed (default), met or violated", complianceStates());
            o->body.bind(fs, "body", "Markdown description");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("constraint create", args)) return e;
        // A title of blanks alone counts as missing. This runs before the body is read, so the
        // mistake is reported without consuming any input.
        if (base::TrimSpace(o->title).empty()) return usageError("--title is required");
        auto body = o->body.value(app, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Flags left out travel as empty strings; the help texts above name the defaults that then
        // apply to category and compliance.
        auto detail = (*s)->CreateConstraint(ctx, {o->title, o->category, *body, o->compliance});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitConstraint(app, *detail);
      },
  };
}

Command constraintUpdate() {
  auto o = std::make_shared<constraintWriteOptions>();
  return Command{
      .name = "constraint update",
      .args = "<AC-3|ID>",
      .operands = {ValueCompletion::Product("constraints")},
      .summary = "change a constraint, e.g. record that it is met or violated (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("title", &o->title, "new title");
            fs.String("category", &o->category, "new category prefix or name");
            fs.String("compliance", &o->compliance, "not_assessed, met or violated", complianceStates());
            o->body.bind(fs, "body", "new Markdown description (empty clears it)");
            // Ties `given` to the same flag set, so the handler can later ask by name which flags
            // the user passed.
            o->given.bind(fs);
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("constraint update", "<AC-3|ID> [--compliance …] [--title …] [--category …] [--body …]", args);
        if (!ref.ok()) return ref.error();
        // Goes through `given` because an empty body has a meaning here: `--body ""` clears the
        // description, while no body flag leaves it alone.
        auto body = o->given.optionalText(app, o->body, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // A partial update: with only `--compliance met` on the command line, title and category
        // go out as not given and keep their values. The quoted names must match the flag names
        // declared above, since the lookup is by name.
        auto detail = (*s)->UpdateConstraint(ctx, {.Ref = *ref,
                                                   .Title = o->given.optional("title", o->title),
                                                   .Category = o->given.optional("category", o->category),
                                                   .Description = *body,
                                                   .Compliance = o->given.optional("compliance", o->compliance)});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitConstraint(app, *detail);
      },
  };
}

}  // namespace

// The only function here visible to other files; a new subcommand has to be added to this list to
// be reachable.
Command constraintGroup() {
  return Command{
      .name = "constraint",
      .summary = "constraints: rules that are met or violated",
      .subs = {constraintList(), constraintShow(), constraintCreate(), constraintUpdate()},
  };
}

}  // namespace cli
