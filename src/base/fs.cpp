// The parts of base/fs.h that every system shares.
#include "base/fs.h"

#include "base/context.h"

namespace base {

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

std::string LockPathFor(const std::string& path) {
  return JoinPath(DirName(path), HiddenName(BaseName(path)) + ".lock");
}

Error WriteFileAtomic(const std::string& path, std::string_view data, FileMode mode, std::string_view tempPrefix,
                      std::string_view tempSuffix) {
  return WriteFileAtomic(Context(), path, data, mode, tempPrefix, tempSuffix);
}

}  // namespace base
