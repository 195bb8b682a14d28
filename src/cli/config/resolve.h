// Settings of one invocation from flags, environment and the two files.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/config/settings.h"
#include "cli/config/user.h"

namespace config {

// The values of the global flags; empty (or false) when not given.
struct FlagValues {
  std::string server;
  std::string product;
  std::string output;
  bool allowHTTP = false;
};

// Combines the sources, a later one overriding an earlier one and an empty
// value never overriding anything:
//   server, product: repository file, environment, flag;
//   output: user file, environment, flag;
//   token: the user file's for the resolved server, then RUVELO_TOKEN.
// Reads files only; nothing is created or changed.
base::Result<Settings> Resolve(const std::string& cwd, const Getenv& getenv, const FlagValues& flags);

// "1", "true", "yes" and "on", ignoring case and surrounding blanks.
bool Truthy(std::string_view text);

}  // namespace config
