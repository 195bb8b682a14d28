// The command tree as the man page and the shell completions see it: every
// command with its help texts and its own flags, and the global flags, read
// from the same tree that dispatch and help use.
#pragma once

#include <string>
#include <vector>

#include "cli/flagset.h"

namespace docs {

struct Flag {
  std::string name;  // without hyphens
  std::string usage;
  std::string valueName;  // "string" or "int"; empty for a boolean flag
  std::string defaultNote;  // " (default …)" or empty
  cli::FlagSet::Completion completion;

  bool TakesValue() const { return !valueName.empty(); }
  // As it is usually typed: "-o" for a one-letter name, "--output" otherwise.
  std::string Spelling() const;
};

struct Command {
  std::string name;  // as typed: "req list"
  std::string word;  // the last word: "list"
  std::string args;
  std::vector<cli::ValueCompletion> operands;  // the last serves every later operand
  std::string summary;
  std::vector<Flag> flags;  // its own, sorted by name; none for a group
  std::vector<Command> subs;
  std::string details;  // more help after the flags, lines aligned with blanks

  bool IsGroup() const { return !subs.empty(); }
};

struct Tree {
  std::vector<Command> commands;  // sorted by name, as the top-level help lists them
  std::vector<Flag> globals;
};

Tree Describe();

// Every command that runs: the top-level leaves and the groups' subcommands.
std::vector<const Command*> Leaves(const Tree& tree);

}  // namespace docs
