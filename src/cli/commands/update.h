// The update command, with the build it replaces given as a value, so that
// tests can play a development build or one installed from source.
#pragma once

#include <string>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "cli/command.h"

namespace cli {

struct updateOptions {
  bool check = false;  // only report
  bool force = false;  // reinstall the same version, or ignore the service's API level
};

// The running build: its version string, whether it was installed from a
// source release or by its Debian package rather than from a release
// archive, the release site it names ("" when none) and the public keys
// (base64) it trusts to sign releases.
struct runningBuild {
  std::string version;
  bool fromSource = false;
  bool fromPackage = false;
  std::string releaseSite;
  std::vector<std::string> releaseKeys;
};

base::Error runUpdate(const base::Context& ctx, App& app, const Args& args, const updateOptions& o,
                      const runningBuild& self);

}  // namespace cli
