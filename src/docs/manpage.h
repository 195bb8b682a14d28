// The manual page ruvelo(1), written from the command tree.
#pragma once

#include <string>

#include "docs/model.h"

namespace docs {

std::string ManPage(const Tree& tree);

}  // namespace docs
