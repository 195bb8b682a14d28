/*
 * Finds out where a file really is, asks the caller what it should become, and puts that in place.
 * UpdateFileInside resolves both root and path first; after the isBelow check it works only on the
 * resolved target, under a lock held until it returns. Failures outside the read and the change go
 * through writeError, which keeps the cause reachable.
 */
#include "base/file_update.h"

#include <cerrno>

#include "base/fs.h"
#include "base/io.h"

namespace base {
namespace {

// The separator keeps a sibling out: /repo2/x is not below /repo, and neither is /repo itself.
bool isBelow(const std::string& path, const std::string& dir) {
  const std::string prefix = JoinPath(dir, "");  // with the separator at its end
  return path.size() > prefix.size() && path.starts_with(prefix);
}

Error writeError(const std::string& path, const Error& cause) {
  return Wrap(cause, "write " + path + ": " + cause.Message());
}

}  // namespace

Error UpdateFileInside(const std::string& root, const std::string& path, FileMode mode, const FileChange& change) {
  const Result<std::string> tree = ResolvePath(root);
  if (!tree.ok()) return writeError(path, tree.error());
  const Result<std::string> target = ResolvePath(path);
  if (!target.ok()) return writeError(path, target.error());
  if (!isBelow(*target, *tree)) {
    return New("write " + path + ": refusing to write through a symbolic link: it leads to " + *target +
               ", outside " + root);
  }

  // Locked by its resolved name, so callers arriving through different links share one lock.
  const Result<FileLock> lock = LockFile(LockPathFor(*target));
  if (!lock.ok()) return writeError(path, lock.error());
  // Opened without following a link, so that one put in place since the
  // path was resolved is not read through either.
  Result<std::string> text = ReadFileNoFollow(*target);
  std::optional<std::string> current;
  if (text.ok()) {
    current = std::move(*text);
  } else if (!IsOSError(text.error(), ENOENT)) {
    return text.error();
  }
  Result<std::optional<std::string>> next = change(current);
  if (!next.ok()) return next.error();
  // An empty string is still content and gets written; only nullopt stops here.
  if (!*next) return Error();
  if (Error e = WriteFileAtomic(*target, **next, mode, HiddenName(BaseName(*target)) + ".")) return writeError(path, e);
  return Error();
}

}  // namespace base
