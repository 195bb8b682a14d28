/*
 * Copies the command definitions of the cli code into plain structs for the generators. Describe
 * converts each command that is not hidden, and describe recurses into subcommands. Flags exist
 * only once a callback has registered them, so a FlagSet is filled just to be read back by
 * flagsOf.
 */
#include "docs/model.h"

#include <algorithm>

#include "cli/app.h"
#include "cli/command.h"

namespace docs {
namespace {

std::vector<Flag> flagsOf(const cli::FlagSet& fs) {
  std::vector<Flag> out;
  for (const cli::FlagSet::Flag* f : fs.All()) {
    // Any other kind gets an empty word, which TakesValue reads as boolean.
    const std::string valueName = f->kind == cli::FlagSet::Kind::text      ? "string"
                                  : f->kind == cli::FlagSet::Kind::integer ? "int"
                                                                           : "";
    out.push_back(Flag{f->name, f->usage, valueName, f->DefaultNote(), f->completion});
  }
  return out;
}

Command describe(const cli::Command& c) {
  // For "req list" rfind gives 3 and the word is "list"; without a blank, npos + 1 wraps to 0 and
  // keeps the whole name.
  Command d{.name = c.name,
            .word = c.name.substr(c.name.rfind(' ') + 1),
            .args = c.args,
            .operands = c.operands,
            .summary = c.summary};
  if (c.flags) {
    cli::FlagSet fs(c.name, nullptr);
    c.flags(fs);
    d.flags = flagsOf(fs);
  }
  if (c.details) d.details = c.details();
  for (const cli::Command& sub : c.subs) d.subs.push_back(describe(sub));
  return d;
}

}  // namespace

std::string Flag::Spelling() const { return (name.size() == 1 ? "-" : "--") + name; }

Tree Describe() {
  Tree tree;
  for (const cli::Command& c : cli::commands()) {
    if (!c.hidden) tree.commands.push_back(describe(c));
  }
  std::sort(tree.commands.begin(), tree.commands.end(),
            [](const Command& a, const Command& b) { return a.name < b.name; });
  cli::Globals globals;
  cli::FlagSet fs("ruvelo", nullptr);
  globals.bind(fs);
  tree.globals = flagsOf(fs);
  return tree;
}

// The pointers refer into tree, which must outlive them unchanged.
std::vector<const Command*> Leaves(const Tree& tree) {
  std::vector<const Command*> out;
  for (const Command& c : tree.commands) {
    if (!c.IsGroup()) out.push_back(&c);
    for (const Command& sub : c.subs) out.push_back(&sub);
  }
  return out;
}

}  // namespace docs
