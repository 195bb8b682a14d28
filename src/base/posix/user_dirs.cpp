#include "base/user_dirs.h"

#include "base/fs.h"

namespace base {

namespace {

// A relative XDG directory is ignored, as the base-directory convention
// asks.
Result<std::string> xdgDir(const EnvironmentLookup& getenv, std::string_view variable, std::string_view underHome) {
  if (const std::string xdg = getenv(variable); !xdg.empty() && xdg[0] == '/') return xdg;
  const std::string home = getenv("HOME");
  if (home.empty()) return New("$HOME is not defined");
  return JoinPath(home, underHome);
}

}  // namespace

Result<std::string> UserConfigDir(const EnvironmentLookup& getenv) {
  return xdgDir(getenv, "XDG_CONFIG_HOME", ".config");
}

Result<std::string> UserCacheDir(const EnvironmentLookup& getenv) { return xdgDir(getenv, "XDG_CACHE_HOME", ".cache"); }

}  // namespace base
