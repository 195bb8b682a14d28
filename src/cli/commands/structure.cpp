/*
 * Builds the component and capability command groups. Both use the same list and delete builders,
 * told apart by the group name, while create, update, show and link are written for one group
 * each. Runs follow one order: arguments and text flags are checked, a session is opened, one
 * session call is made and its result is printed, so misuse is reported before any data changes.
 * The update commands also track which flags were given, so that leaving a flag out differs from
 * passing an empty value.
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
#include "cli/render/structure.h"

namespace cli {
namespace {

// Shared by the create and update commands of both groups. Component is bound to a flag only for
// capabilities, and given only by the updates.
struct nameBodyOptions {
  std::string name, component;
  textFlags body;
  // Tells a flag that was given empty from one left out. The strings above cannot show this, as
  // both cases leave them empty.
  flagsSet given;
};

// A changed component, shown as a structure holding just that component.
base::Error emitComponent(App& app, const ops::ComponentView& view) {
  return app.emit(view, [&](base::Writer& w, output::Format f) {
    return render::Component(w, f, view);
  });
}

// Create, update, link and unlink end here, so a change prints the same view of the capability
// that show prints.
base::Error emitCapability(App& app, const ops::CapabilityDetail& d) {
  return app.emitMarkdown(d, [&](base::Writer& w, output::Format) { return render::Capability(w, d); });
}

// The trailing identifiers are the items; the words before them, joined,
// name the capability. A name ending in an identifier-like word therefore
// cannot be given here.
std::pair<std::string, std::vector<std::string>> splitCapabilityItems(const Args& args) {
  // Walks back from the end while the words are identifiers. For "User login FR-12 AC-3" first
  // goes from 4 to 2, where "login" stops it: the name is "User login" and the items are FR-12 and
  // AC-3. If no word stops the walk, first is 0 and the name is empty.
  size_t first = args.size();
  while (first > 0 && ops::IsIdentifier(args[first - 1])) --first;
  std::vector<std::string> items;
  for (size_t i = first; i < args.size(); ++i) items.emplace_back(base::TrimSpace(args[i]));
  const std::string name(base::TrimSpace(base::Join(Args(args.begin(), args.begin() + first), " ")));
  return {name, items};
}

// Both groups show the same whole tree; the group name only changes the command's name and its
// messages.
Command structureList(const std::string& group) {
  return Command{
      .name = group + " list",
      .summary = "show the component → capability tree",
      .run = [group](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs(group + " list", args)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto tree = (*s)->Structure(ctx);
        if (!tree.ok()) return tree.error();
        return app.emit(*tree, [&](base::Writer& w, output::Format f) { return render::Structure(w, f, *tree); });
      },
  };
}

Command deleteCommand(const std::string& group, const std::string& summary) {
  auto o = std::make_shared<confirmOptions>();
  return Command{
      .name = group + " delete",
      .args = "<name|ID>",
      .summary = summary,
      .flags = [o](FlagSet& fs) { fs.Bool("yes", &o->yes, "confirm the deletion"); },
      .run = [o, group](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // A name of several words may come unquoted, as the words are joined into one reference.
        // The first argument is the usage text.
        auto ref = joinedRef(group + " delete <name|ID> --yes", args);
        if (!ref.ok()) return ref.error();
        // Asked before the session is opened, so a deletion without --yes ends before any request
        // to delete is made.
        if (base::Error e = confirmDelete("a " + group, o->yes)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Each group name other than "component" is taken as a capability, so a further group
        // using this builder needs its own branch here.
        auto deleted = group == "component" ? (*s)->DeleteComponent(ctx, *ref) : (*s)->DeleteCapability(ctx, *ref);
        if (!deleted.ok()) return usageIfInput(deleted.error());
        return emitDeleted(app, group, *deleted);
      },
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
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("component create", args)) return e;
        // A name of blanks is refused, but an accepted name is passed on untrimmed.
        if (base::TrimSpace(o->name).empty()) return usageError("--name is required");
        auto body = o->body.value(app, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Filled by position, name before description; both are strings, so the compiler would not
        // notice a swap.
        auto view = (*s)->CreateComponent(ctx, {o->name, *body});
        if (!view.ok()) return usageIfInput(view.error());
        return emitComponent(app, *view);
      },
  };
}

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
            // Ties given to this command's flags. The run asks it about "name" and "body", so the
            // names there must match those registered here.
            o->given.bind(fs);
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = joinedRef("component update <name|ID> [--name …] [--body …]", args);
        if (!ref.ok()) return ref.error();
        // Left out, the body stays absent and the description is kept; given empty, it clears the
        // description.
        auto body = o->given.optionalText(app, o->body, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // With --body alone the name is passed as absent, not as an empty string, so the component
        // is not renamed to nothing.
        auto view = (*s)->UpdateComponent(ctx, {*ref, o->given.optional("name", o->name), *body});
        if (!view.ok()) return usageIfInput(view.error());
        return emitComponent(app, *view);
      },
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
        // Returned as it is, without the usageIfInput step that the changing commands apply.
        if (!detail.ok()) return detail.error();
        return app.emitMarkdown(*detail, [&](base::Writer& w, output::Format) { return render::Capability(w, *detail); });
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
            // Left out, it stays empty, which creates the capability at product level. No given is
            // needed here, since empty and absent mean the same on create.
            fs.String("component", &o->component, "component name or ID (default: product level)");
            o->body.bind(fs, "body", "Markdown description");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("capability create", args)) return e;
        if (base::TrimSpace(o->name).empty()) return usageError("--name is required");
        auto body = o->body.value(app, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // By position: name, component, description.
        auto detail = (*s)->CreateCapability(ctx, {o->name, o->component, *body});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitCapability(app, *detail);
      },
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
            o->given.bind(fs);
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = joinedRef("capability update <name|ID> [--name …] [--component …] [--body …]", args);
        if (!ref.ok()) return ref.error();
        auto body = o->given.optionalText(app, o->body, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Whether --component was given matters here: passing "" moves the capability to product
        // level, while leaving the flag out keeps its component. The empty string alone could not
        // tell the two apart.
        auto detail = (*s)->UpdateCapability(
            ctx, {*ref, o->given.optional("name", o->name), o->given.optional("component", o->component), *body});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitCapability(app, *detail);
      },
  };
}

// The word is both the last part of the command name and the switch between the two operations, so
// link and unlink share the parsing, the usage message and the output.
Command capabilityLink(const std::string& word, const std::string& summary) {
  return Command{
      .name = "capability " + word,
      .args = "<capability> <FR-12|AC-3>…",
      .summary = summary,
      .run = [word](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto [name, items] = splitCapabilityItems(args);
        // Both parts are required: "Login" alone leaves no items, and "FR-12" alone is taken as an
        // item and leaves no name.
        if (name.empty() || items.empty()) {
          return usageError("usage: ruvelo capability " + word + " <capability> <FR-12|AC-3>…");
        }
        auto s = app.session();
        if (!s.ok()) return s.error();
        // The last field asks for removal. It is true only for the exact word "unlink"; another
        // word would add links.
        auto detail = (*s)->LinkCapability(ctx, {name, items, word == "unlink"});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitCapability(app, *detail);
      },
  };
}

}  // namespace

// The name given to structureList and deleteCommand must be "component", since deleteCommand
// compares it to choose what to delete.
Command componentGroup() {
  return Command{
      .name = "component",
      .summary = "components (structural parts of the product)",
      .subs = {structureList("component"), componentCreate(), componentUpdate(),
               deleteCommand("component", "delete a component; its capabilities stay, without a component (owner role)")},
  };
}

// Link and unlink are the same builder with a different word, and list prints the same tree as the
// component group's list.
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
