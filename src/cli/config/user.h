// The per-user file config.json: where it lives, reading it, and saving it
// atomically, readable by its owner only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/config/settings.h"

namespace config {

using Getenv = std::function<std::string(std::string_view)>;

// RUVELO_CONFIG_DIR when set, else the per-user configuration directory
// ($XDG_CONFIG_HOME, or ~/.config) joined with "ruvelo".
base::Result<std::string> UserDir(const Getenv& getenv);
// config.json in UserDir.
base::Result<std::string> UserFile(const Getenv& getenv);

// A missing file is an empty record; a file that does not decode is an
// error naming it.
base::Result<User> LoadUser(const std::string& path);

// Replaces the file whole: its directory is created with permissions 0700,
// the record goes to a temporary .config-*.json beside it with permissions
// 0600, which is then renamed over path. On failure nothing is left behind.
base::Error SaveUser(const std::string& path, const User& user);

// Loads the file afresh, lets change edit the record and saves it
// (SaveUser) unless change answers false, all under a lock on a lock file
// beside it, so that concurrent changes (two logins to two servers) wait
// for each other and both land.
base::Error UpdateUser(const std::string& path, const std::function<base::Result<bool>(User&)>& change);

}  // namespace config
