// The directories the system keeps for each user's files.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

// Looks up an environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::string(std::string_view)>;

// The per-user configuration directory: $XDG_CONFIG_HOME (when absolute)
// or ~/.config here, %APPDATA% (the roaming application data) on Windows.
Result<std::string> UserConfigDir(const EnvironmentLookup& getenv);

// The per-user cache directory: $XDG_CACHE_HOME (when absolute) or
// ~/.cache here, %LOCALAPPDATA% on Windows.
Result<std::string> UserCacheDir(const EnvironmentLookup& getenv);

}  // namespace base
