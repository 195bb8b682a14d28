// The IO record of the real process: its standard streams, environment,
// working directory and console.
#pragma once

#include <string>

#include "cli/io.h"

namespace entry {

cli::IO processIO(std::string cwd);

}  // namespace entry
