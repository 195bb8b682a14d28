// The IO record of the real process: its standard streams, environment,
// working directory and console.
#pragma once

#include <string>

#include "base/context.h"
#include "cli/io.h"

namespace entry {

// Reads of standard input and writes to standard output end when ctx is
// done.
cli::IO processIO(std::string cwd, const base::Context& ctx);

}  // namespace entry
