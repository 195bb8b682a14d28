// Temporary directories and files for the configuration tests.
#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <climits>

#include <string>
#include <vector>

#include "base/fs.h"

namespace config::testing {

// A new empty directory under /tmp, resolved (no symbolic links), so that
// paths found by walking upward compare equal to it.
inline std::string tempDir() {
  char pattern[] = "/tmp/ruvelo-config-XXXXXX";
  char resolved[PATH_MAX];
  return realpath(mkdtemp(pattern), resolved);
}

inline void makeDir(const std::string& path) { (void)base::MkdirAll(path, 0755); }

// Creates path's directories and writes text to it.
inline void writeFile(const std::string& path, const std::string& text) {
  makeDir(base::DirName(path));
  (void)base::WriteFile(path, text, 0644);
}

inline std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  closedir(d);
  return out;
}

}  // namespace config::testing
