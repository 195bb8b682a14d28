// Completion scripts for bash, zsh and fish, written from the command tree:
// they complete commands, subcommands, flags, the values of flags that name
// their choices (-o), and file or directory names where a flag takes one.
#pragma once

#include <string>

#include "docs/model.h"

namespace docs {

std::string BashCompletion(const Tree& tree);
std::string ZshCompletion(const Tree& tree);
std::string FishCompletion(const Tree& tree);

}  // namespace docs
