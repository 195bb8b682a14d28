#include "base/user_dirs.h"

#include "base/fs.h"

namespace base {

namespace {

// Windows sets these for every session; a relative one is ignored.
Result<std::string> knownDir(const EnvironmentLookup& getenv, std::string_view variable) {
  const std::string dir = getenv(variable);
  if (dir.empty() || !IsAbsolutePath(dir)) return New("%" + std::string(variable) + "% is not defined");
  return dir;
}

}  // namespace

Result<std::string> UserConfigDir(const EnvironmentLookup& getenv) { return knownDir(getenv, "APPDATA"); }

Result<std::string> UserCacheDir(const EnvironmentLookup& getenv) { return knownDir(getenv, "LOCALAPPDATA"); }

}  // namespace base
