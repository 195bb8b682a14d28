/*
 * Writes the new executable to a temporary file, then swaps it in with two renames and undoes the
 * first when the second fails.
 */
#include "cli/update/replace.h"

#include "base/fs.h"

namespace update {

namespace {

std::string oldPath(const std::string& path) { return path + ".old"; }

}  // namespace

base::Error Replace(const std::string& path, std::string_view bytes) { return replace(path, bytes, base::Rename); }

base::Error replace(const std::string& path, std::string_view bytes, renameFunc rename) {
  base::FileMode mode = 0755;
  if (const base::Result<base::FileMode> current = base::Permissions(path); current.ok()) {
    // A current mode of 0640 becomes 0740; bits above 0777, such as setuid, are dropped.
    mode = (*current & 0777) | 0100;  // the owner may run it
  }

  // Using the target's own directory lets the later renames stay within one file system.
  const base::Result<std::string> temp = base::WriteTempFile(base::DirName(path), bytes, mode, ".ruvelo-update-");
  if (!temp.ok()) return temp.error();

  const std::string old = oldPath(path);
  (void)base::RemoveFile(old);
  // Nothing at path has changed before this rename, so on failure only the temporary file needs
  // removing.
  if (base::Error e = rename(path, old)) {
    (void)base::RemoveFile(*temp);
    return e;
  }
  if (base::Error e = rename(*temp, path)) {
    (void)rename(old, path);
    (void)base::RemoveFile(*temp);
    return e;
  }
  return base::Error();
}

void CleanupOld(const std::string& path) { (void)base::RemoveFile(oldPath(path)); }

}  // namespace update
