// What the command tests ask of an error.
#pragma once

#include "cli/errors.h"

namespace cli {

// The exit code the error asks for; -1 when it asks for none.
inline int codeOf(const base::Error& e) {
  const auto* x = e.As<exitError>();
  return x != nullptr ? x->code : -1;
}

}  // namespace cli
