// Files and paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"

namespace base {

class Context;

// Permission bits, as chmod takes them (0644). Windows has none: there a
// mode that gives the group and others nothing (0600, 0700) makes a file
// or directory with an access list for the current user alone, any other
// leaves it what its directory passes on, and changes after creation are
// skipped.
using FileMode = uint32_t;

// The whole file; failures read "open <path>: <reason>" (or "read ...")
// and wrap the OSError, so IsOSError(e, ENOENT) tells a missing file.
Result<std::string> ReadFile(const std::string& path);

// The whole file, as ReadFile, but a symbolic link at path is not followed:
// opening one fails with ELOOP. On Windows the links are the reparse
// points that lead elsewhere: symbolic links and junctions.
Result<std::string> ReadFileNoFollow(const std::string& path);

// A file's content and whether the current user may trust it as their own:
// it belongs to the current user or to the system's administrator (root
// here; on Windows the Administrators group or SYSTEM, the owners of what
// an elevated program creates).
struct OwnedText {
  std::string Text;
  bool OwnedByUserOrAdmin = false;
};

// The whole file, as ReadFile, with its owner judged on the file opened,
// so that the file cannot be swapped between the check and the read.
Result<OwnedText> ReadFileWithOwner(const std::string& path);

// path with every symbolic link resolved, in its directories and in its
// last part, which need not exist: a link to a missing file resolves to
// the missing file. Failures read "resolve <path>: <reason>".
Result<std::string> ResolvePath(const std::string& path);

// An exclusive advisory lock on a lock file, held until the object goes
// away. The lock file is removed when the lock is released, so none stays
// beside the file it guards; a waiter that then holds a removed file tries
// again. The lock is released when the process ends, however it ends.
class FileLock {
 public:
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

 private:
  friend Result<FileLock> LockFile(const std::string& path);
  FileLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

// The lock file that guards path: a hidden file beside it named after it
// (".mcp.json.lock", ".CLAUDE.md.lock").
std::string LockPathFor(const std::string& path);

// Waits for the lock of path, creating the lock file (permissions 0600)
// when needed; a symbolic link there is not followed. Failures read
// "lock <path>: <reason>".
Result<FileLock> LockFile(const std::string& path);

// Writes data to path in place, creating it with the permissions mode (less
// the umask) or truncating what is there; failures read "open <path>: ..."
// or "write <path>: ...".
Error WriteFile(const std::string& path, std::string_view data, FileMode mode);

// Appends data to the file at path in one write, creating it with the
// permissions mode (less the umask); a symbolic link at path is refused.
// Other writers appending to the same file never interleave with it.
Error AppendFile(const std::string& path, std::string_view data, FileMode mode);

// Creates dir and any missing parents with the given permissions.
Error MkdirAll(const std::string& dir, FileMode mode);

// Writes data to a new file in dir named tempPrefix + a random part +
// tempSuffix, with the permissions mode, and returns its path. On failure
// no file is left behind.
Result<std::string> WriteTempFile(const std::string& dir, std::string_view data, FileMode mode,
                                  std::string_view tempPrefix, std::string_view tempSuffix = "");

// Replaces path whole or not at all: the data goes to a new temporary file
// in the same directory, named tempPrefix + a random part + tempSuffix,
// which gets the permissions mode and is then renamed over path. On any
// failure the temporary file is removed and path is left as it was.
Error WriteFileAtomic(const std::string& path, std::string_view data, FileMode mode, std::string_view tempPrefix,
                      std::string_view tempSuffix = "");
// The same, giving up with ctx's error before the rename once ctx is done.
// Until then the temporary file is on the list that a signal ending the
// process removes (base/temporaries.h).
Error WriteFileAtomic(const Context& ctx, const std::string& path, std::string_view data, FileMode mode,
                      std::string_view tempPrefix, std::string_view tempSuffix = "");

// Renames from to to, replacing to; failures read "rename <from> <to>: <reason>".
Error Rename(const std::string& from, const std::string& to);

// Whether something is at path, a symbolic link counting as what it
// points to; failing to find out reads "stat <path>: <reason>".
Result<bool> PathExists(const std::string& path);

// Whether path is a directory, or a symbolic link to one.
bool IsDirectory(const std::string& path);

// Whether there is an entry at path, a symbolic link itself included.
bool EntryExists(const std::string& path);

// The permission bits of what is at path, following symbolic links;
// failures read "stat <path>: <reason>". On Windows, 0755, or 0555 for a
// read-only file: what may be run there is told by its name, not a bit.
Result<FileMode> Permissions(const std::string& path);

// Removes the file at path; failures read "remove <path>: <reason>".
Error RemoveFile(const std::string& path);

// The process's working directory.
Result<std::string> WorkingDirectory();

// Path helpers on the system's paths: "/"-separated ones here; on Windows
// backslash and "/" both separate, and a path may begin with a drive
// (C:\ or C:) or a share (\\server\share\ ), which are roots as "/" is
// (base/path_style.h).
std::string JoinPath(std::string_view dir, std::string_view name);
std::string DirName(std::string_view path);  // "." for a bare name
std::string BaseName(std::string_view path);
// path itself when absolute, else joined to cwd; "." and ".." are resolved lexically.
std::string AbsPath(std::string_view cwd, std::string_view path);
std::string CleanPath(std::string_view path);
// Whether path names the same file from any working directory.
bool IsAbsolutePath(std::string_view path);
// name, hidden: with a leading "." unless it has one.
std::string HiddenName(std::string_view name);

}  // namespace base
