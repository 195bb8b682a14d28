// The parts of base/fs.h that every system shares.
#include "base/fs.h"

#include "base/context.h"
#include "base/listed_temp_file.h"

namespace base {

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

std::string LockPathFor(const std::string& path) {
  return JoinPath(DirName(path), HiddenName(BaseName(path)) + ".lock");
}

Result<std::string> WriteTempFile(const std::string& dir, std::string_view data, FileMode mode,
                                  std::string_view tempPrefix, std::string_view tempSuffix) {
  std::optional<TemporaryFile> listed;
  return WriteListedTempFile(dir, data, mode, tempPrefix, tempSuffix, listed);
}

Error WriteFileAtomic(const Context& ctx, const std::string& path, std::string_view data, FileMode mode,
                      std::string_view tempPrefix, std::string_view tempSuffix) {
  std::optional<TemporaryFile> listed;
  const Result<std::string> temp = WriteListedTempFile(DirName(path), data, mode, tempPrefix, tempSuffix, listed);
  if (!temp.ok()) return temp.error();
  // A command cancelled meanwhile keeps the old file.
  Error e = ctx.Err();
  if (!e) e = Rename(*temp, path);
  if (e) (void)RemoveFile(*temp);
  return e;
}

Error WriteFileAtomic(const std::string& path, std::string_view data, FileMode mode, std::string_view tempPrefix,
                      std::string_view tempSuffix) {
  return WriteFileAtomic(Context(), path, data, mode, tempPrefix, tempSuffix);
}

}  // namespace base
