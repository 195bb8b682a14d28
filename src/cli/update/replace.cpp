/*
 * Installs a file by two renames in one directory, undoing the first if the second fails.
 */
#include "cli/update/replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/fs.h"

namespace update {

namespace {

std::string oldPath(const std::string& path) { return path + ".old"; }

}  // namespace

base::Error Replace(const std::string& path, std::string_view bytes) { return replace(path, bytes, base::Rename); }

base::Error replace(const std::string& path, std::string_view bytes, renameFunc rename) {
  mode_t mode = 0755;
  // Only the permission bits are kept, so 0640 becomes 0740.
  if (struct stat st{}; ::stat(path.c_str(), &st) == 0) mode = (st.st_mode & 0777) | S_IXUSR;

  // Written in the target's own directory because a rename cannot cross file systems.
  const base::Result<std::string> temp = base::WriteTempFile(base::DirName(path), bytes, mode, ".ruvelo-update-");
  if (!temp.ok()) return temp.error();

  const std::string old = oldPath(path);
  ::unlink(old.c_str());
  if (base::Error e = rename(path, old)) {
    ::unlink(temp->c_str());
    return e;
  }
  // Nothing exists at path now, so a failure must move the old file back.
  if (base::Error e = rename(*temp, path)) {
    (void)rename(old, path);
    ::unlink(temp->c_str());
    return e;
  }
  return base::Error();
}

void CleanupOld(const std::string& path) { ::unlink(oldPath(path).c_str()); }

}  // namespace update
