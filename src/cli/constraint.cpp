/*
 * Describes the `constraint` command and its subcommands as Command values: name, arguments, help
 * text, flags and a handler obtained from notAvailable. A command with flags keeps its values in
 * an options struct on the heap, and its flags callback binds each flag to a field of that struct.
 * Only constraintGroup is visible outside.
 */
#include <memory>

#include "cli/args.h"
#include "cli/groups.h"

namespace cli {
namespace {

struct constraintListOptions {
  std::string category, compliance, search;
  int64_t limit = 0;
};

// Used by both create and update, each with an instance of its own.
struct constraintWriteOptions {
  std::string title, category, compliance;
  textFlags body;
};

Command constraintList() {
  // The callback holds a share of the options, so the field addresses given to the FlagSet stay
  // valid after this function returns. Copies of the Command share the same options.
  auto o = std::make_shared<constraintListOptions>();
  return Command{
      .name = "constraint list",
      .summary = "list constraints (architecture, security, UX rules)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("category", &o->category, "category prefix or name");
            fs.String("compliance", &o->compliance, "not_assessed, met or violated");
            fs.String("search", &o->search, "text in title or identifier");
            fs.Int("limit", &o->limit, "show at most N items");
          },
      .run = notAvailable("constraint list"),
  };
}

Command constraintShow() {
  return Command{
      .name = "constraint show",
      .args = "<AC-42|ID>",
      .summary = "show one constraint with description, capabilities and comments",
      .run = notAvailable("constraint show"),
  };
}

Command constraintCreate() {
  auto o = std::make_shared<constraintWriteOptions>();
  return Command{
      .name = "constraint create",
      .summary = "create a constraint (owner role)",
      .flags =
          [o](FlagSet& fs) {
            // "Required" is help text only; the binding does not enforce it.
            fs.String("title", &o->title, "the rule, as a short statement (required)");
            fs.String("category", &o->category, "category prefix or name (default: the product's default)");
            fs.String("compliance", &o->compliance, "not_assessed (default), met or violated");
            o->body.bind(fs, "body", "Markdown description");
          },
      .run = notAvailable("constraint create"),
  };
}

Command constraintUpdate() {
  auto o = std::make_shared<constraintWriteOptions>();
  return Command{
      .name = "constraint update",
      .args = "<AC-3|ID>",
      .summary = "change a constraint, e.g. record that it is met or violated (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("title", &o->title, "new title");
            fs.String("category", &o->category, "new category prefix or name");
            fs.String("compliance", &o->compliance, "not_assessed, met or violated");
            // An empty body has a meaning of its own here, different from leaving the flag out.
            o->body.bind(fs, "body", "new Markdown description (empty clears it)");
          },
      .run = notAvailable("constraint update"),
  };
}

}  // namespace

Command constraintGroup() {
  return Command{
      .name = "constraint",
      .summary = "constraints: rules that are met or violated",
      .subs = {constraintList(), constraintShow(), constraintCreate(), constraintUpdate()},
  };
}

}  // namespace cli
