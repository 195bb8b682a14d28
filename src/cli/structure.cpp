/*
 * Builds the `component` and `capability` command groups as plain Command values. The two group
 * functions at the end collect what the builders above them return, and those builders run nothing
 * themselves: work starts when a Command's callbacks are called. The list and show commands check
 * their arguments, open a session, query it and pass the answer to emit with a rendering callback,
 * returning the first error they meet. The remaining commands take their run from notAvailable,
 * and their flags write into option structs held by shared pointers.
 */
#include <memory>

#include "cli/app.h"
#include "cli/args.h"
#include "cli/groups.h"
#include "cli/ops/session.h"
#include "cli/render/structure.h"

namespace cli {
namespace {

// Flag targets for create and update in both groups. The component commands bind no component
// flag, so that field stays empty for them.
struct nameBodyOptions {
  std::string name, component;
  textFlags body;
};

struct confirmOptions {
  bool yes = false;
};

// Serves both groups: group only goes into the command's name and its argument error, so
// `component list` and `capability list` make the same query and show the same tree. It is
// captured by value because run is called after this function has returned.
Command structureList(const std::string& group) {
  return Command{
      .name = group + " list",
      .summary = "show the component → capability tree",
      .run = [group](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // Checked before the session is opened, so a stray argument is reported without one.
        if (base::Error e = noArgs(group + " list", args)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto tree = (*s)->Structure(ctx);
        if (!tree.ok()) return tree.error();
        // The callback refers to the local tree, so it is valid only until this lambda returns.
        return app.emit(*tree, [&](base::Writer& w, output::Format f) { return render::Structure(w, f, *tree); });
      },
  };
}

Command deleteCommand(const std::string& group, const std::string& summary) {
  // On the heap because the flags callback outlives this function and is copied along with the
  // Command into the group's subs; all copies then write to the same struct.
  auto o = std::make_shared<confirmOptions>();
  return Command{
      .name = group + " delete",
      .args = "<name|ID>",
      .summary = summary,
      .flags = [o](FlagSet& fs) { fs.Bool("yes", &o->yes, "confirm the deletion"); },
      .run = notAvailable(group + " delete"),
  };
}

Command componentCreate() {
  auto o = std::make_shared<nameBodyOptions>();
  return Command{
      .name = "component create",
      .summary = "create a component (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("name", &o->name, "component name (required)");
            o->body.bind(fs, "body", "Markdown description");
          },
      .run = notAvailable("component create"),
  };
}

// The positional argument picks the component, while --name carries its new name; in create,
// --name is the only name there is.
Command componentUpdate() {
  auto o = std::make_shared<nameBodyOptions>();
  return Command{
      .name = "component update",
      .args = "<name|ID>",
      .summary = "rename a component or change its description (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("name", &o->name, "new name");
            o->body.bind(fs, "body", "new Markdown description (empty clears it)");
          },
      .run = notAvailable("component update"),
  };
}

Command capabilityShow() {
  return Command{
      .name = "capability show",
      .args = "<name|ID>",
      .summary = "show a capability with its requirements, test cases and defects",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // A name with blanks may come as several words.
        auto ref = joinedRef("capability show <name|ID>", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto detail = (*s)->ShowCapability(ctx, *ref);
        if (!detail.ok()) return detail.error();
        // The format stays unnamed because render::Capability takes none: the callback writes the
        // same text whichever format it is given.
        return app.emit(*detail, [&](base::Writer& w, output::Format) { return render::Capability(w, *detail); });
      },
  };
}

Command capabilityCreate() {
  auto o = std::make_shared<nameBodyOptions>();
  return Command{
      .name = "capability create",
      .summary = "create a capability, optionally under a component (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("name", &o->name, "capability name (required)");
            fs.String("component", &o->component, "component name or ID (default: product level)");
            o->body.bind(fs, "body", "Markdown description");
          },
      .run = notAvailable("capability create"),
  };
}

Command capabilityUpdate() {
  auto o = std::make_shared<nameBodyOptions>();
  return Command{
      .name = "capability update",
      .args = "<name|ID>",
      .summary = "rename a capability, move it to another component or change its description (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("name", &o->name, "new name");
            fs.String("component", &o->component, "component name or ID; \"\" makes it product level");
            o->body.bind(fs, "body", "new Markdown description (empty clears it)");
          },
      .run = notAvailable("capability update"),
  };
}

Command capabilityLink(const std::string& word, const std::string& summary) {
  return Command{
      .name = "capability " + word,
      .args = "<capability> <FR-12|AC-3>…",
      .summary = summary,
      .run = notAvailable("capability " + word),
  };
}

}  // namespace

// Each sub's name must start with the group's name and one blank. Run looks up "component list" as
// a whole, and for its suggestions cuts off that prefix, 10 characters here.
Command componentGroup() {
  return Command{
      .name = "component",
      .summary = "components (structural parts of the product)",
      .subs = {structureList("component"), componentCreate(), componentUpdate(),
               deleteCommand("component", "delete a component; its capabilities stay, without a component (owner role)")},
  };
}

// Has no run of its own: with subs present, Run prints the group's usage when no further word
// follows.
Command capabilityGroup() {
  return Command{
      .name = "capability",
      .summary = "capabilities (testable feature areas)",
      .subs = {structureList("capability"), capabilityShow(), capabilityCreate(), capabilityUpdate(),
               deleteCommand("capability", "delete a capability (owner role)"),
               capabilityLink("link", "link requirements and constraints to a capability (owner role)"),
               capabilityLink("unlink", "remove links between a capability and requirements or constraints (owner role)")},
  };
}

}  // namespace cli
