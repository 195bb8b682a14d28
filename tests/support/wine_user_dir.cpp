/*
 * Builds the path of the Windows user directory inside the Wine prefix, and serialises the tests
 * that change it with an exclusive flock on a file in that prefix.
 */
#include "support/wine_user_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/cli.h"

namespace testing_support {

namespace {

std::string winePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr || *prefix == '\0') throw std::runtime_error("WINEPREFIX names no Wine prefix");
  return prefix;
}

}  // namespace

std::string WineUserDir() {
  const passwd* user = getpwuid(getuid());
  if (user == nullptr) throw std::runtime_error("this process's user has no name");
  return winePrefix() + "/drive_c/users/" + user->pw_name + "/AppData/Roaming/ruvelo";
}

WineUserDirLock::WineUserDirLock() {
  if (!UnderWindows()) return;
  const std::string path = winePrefix() + "/ruvelo-user-dir.lock";
  // O_CLOEXEC keeps programs started under the lock from inheriting the descriptor, which would
  // hold the lock after the destructor.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path);
}

WineUserDirLock::~WineUserDirLock() {
  // Closing the descriptor releases the lock; fd_ is still -1 when none was taken.
  if (fd_ >= 0) close(fd_);
}

}  // namespace testing_support
