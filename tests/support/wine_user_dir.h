// The user directory of a Windows executable under Wine, where it keeps its
// files when RUVELO_CONFIG_DIR does not name another: %APPDATA%\ruvelo in
// the profile of the run's prefix. Every test of a run shares it.
#pragma once

#include <string>

namespace testing_support {

// Where %APPDATA%\ruvelo is on this machine: Wine names the profile of its
// prefix (WINEPREFIX) after the Unix user.
std::string WineUserDir();

// Held while a test changes the shared user file: the tests of a run change
// it from several processes at once, and a change reads the file before it
// replaces it, so two at once could lose one. Holds nothing for an
// executable that is not a Windows one, whose tests have directories of
// their own.
class WineUserDirLock {
 public:
  WineUserDirLock();
  ~WineUserDirLock();
  WineUserDirLock(const WineUserDirLock&) = delete;
  WineUserDirLock& operator=(const WineUserDirLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace testing_support
