/*
 * Finds, reads and rewrites the per-user file, and keeps its tokens under normalized server URLs.
 * UserFile gives the path that the load and save functions take; UpdateUser runs load, edit and
 * save as one step under a lock. The token methods change only the record in memory, so an edit
 * lasts only once it is saved.
 */
#include "cli/config/user.h"

#include <cerrno>

#include "base/fs.h"
#include "base/io.h"
#include "base/user_dirs.h"
#include "client/client.h"
#include "json/decode_text.h"
#include "json/record_values.h"

namespace config {

namespace {

constexpr std::string_view kConfigDirVariable = "RUVELO_CONFIG_DIR";

}  // namespace

base::Result<std::string> UserDir(const Getenv& getenv) {
  // An override is used as it stands, without "ruvelo" appended; an empty one counts as unset.
  if (std::string dir = getenv(kConfigDirVariable); !dir.empty()) return dir;
  base::Result<std::string> base = base::UserConfigDir(getenv);
  if (!base.ok()) {
    return base::Wrap(base.error(), "locate user config directory: " + base.error().Message() + " (set " +
                                        std::string(kConfigDirVariable) + ")");
  }
  return base::JoinPath(*base, "ruvelo");
}

base::Result<std::string> UserFile(const Getenv& getenv) {
  base::Result<std::string> dir = UserDir(getenv);
  if (!dir.ok()) return dir.error();
  return base::JoinPath(*dir, "config.json");
}

base::Result<User> LoadUser(const std::string& path) {
  base::Result<std::string> text = base::ReadFile(path);
  if (!text.ok()) {
    // Only a missing file means an empty record. Other read errors are returned, which stops
    // UpdateUser from replacing a file it could not read.
    if (base::IsOSError(text.error(), ENOENT)) return User{};
    return text.error();
  }
  base::Result<User> user = json::DecodeText<User>(*text);
  if (!user.ok()) return base::Wrap(user.error(), path + ": " + user.error().Message());
  return user;
}

base::Error SaveUser(const std::string& path, const User& user) {
  if (base::Error e = base::MkdirAll(base::DirName(path), 0700)) return e;
  return base::WriteFileAtomic(path, json::Dump(json::Encode(user)) + "\n", 0600, ".config-", ".json");
}

base::Error UpdateUser(const std::string& path, const std::function<base::Result<bool>(User&)>& change) {
  // The lock file lies beside path, so the directory must exist before the lock is taken.
  if (base::Error e = base::MkdirAll(base::DirName(path), 0700)) return e;
  const base::Result<base::FileLock> lock = base::LockFile(base::LockPathFor(path));
  if (!lock.ok()) return lock.error();
  // Loaded only once the lock is held; a record read earlier could lack another process's change,
  // and saving it would undo that change.
  base::Result<User> user = LoadUser(path);
  if (!user.ok()) return user.error();
  base::Result<bool> changed = change(*user);
  if (!changed.ok()) return changed.error();
  if (!*changed) return base::Error();
  return SaveUser(path, *user);
}

std::string User::Token(std::string_view server) const {
  base::Result<std::string> key = client::NormalizeServer(server);
  // Lookup answers "" for an invalid server, while SetToken and RemoveToken return the error.
  if (!key.ok()) return "";
  const auto it = Servers.find(*key);
  return it == Servers.end() ? "" : it->second.Token;
}

base::Error User::SetToken(std::string_view server, std::string token, std::string username) {
  base::Result<std::string> key = client::NormalizeServer(server);
  if (!key.ok()) return key.error();
  Servers[*key] = ServerCredentials{std::move(token), std::move(username)};
  return base::Error();
}

base::Result<bool> User::RemoveToken(std::string_view server) {
  base::Result<std::string> key = client::NormalizeServer(server);
  if (!key.ok()) return key.error();
  return Servers.erase(*key) > 0;
}

}  // namespace config
