// Scratch directories and files for tests that touch the file system.
#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <climits>
#include <string>
#include <vector>

#include "base/fs.h"

namespace base::testing {

// A new empty directory under /tmp, with symbolic links resolved, so that
// paths found by walking up from it compare equal to it.
inline std::string TempDir() {
  char pattern[] = "/tmp/ruvelo-test-XXXXXX";
  char resolved[PATH_MAX];
  return realpath(mkdtemp(pattern), resolved);
}

inline void MakeDir(const std::string& path) { (void)MkdirAll(path, 0755); }

// Creates path's directories and writes text to it.
inline void WriteTextFile(const std::string& path, const std::string& text) {
  MakeDir(DirName(path));
  (void)WriteFile(path, text, 0644);
}

// The names in dir, "." and ".." left out.
inline std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  closedir(d);
  return out;
}

}  // namespace base::testing
