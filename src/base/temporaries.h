// Temporary files that a write has under way. A signal that ends the
// process at once (a second interrupt) removes them first, so an
// interrupted write leaves the old file or the new one, and nothing beside.
#pragma once

#include <string>

namespace base {

// Keeps path on the list while it lives. A path too long for the list, or
// one more than the list holds, is not kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

 private:
  int slot_;
};

// Removes every file on the list. Safe in a signal handler.
void RemoveTemporaryFiles();

}  // namespace base
