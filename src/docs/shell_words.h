// Quoting for the shell scripts the completions are written in.
#pragma once

#include <string>
#include <string_view>

namespace docs {

// text in single quotes, for bash, zsh and fish alike.
std::string SingleQuoted(std::string_view text);

}  // namespace docs
