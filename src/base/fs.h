// Files and paths.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"

namespace base {

// The whole file; failures read "open <path>: <reason>" (or "read ...")
// and wrap the OSError, so IsOSError(e, ENOENT) tells a missing file.
Result<std::string> ReadFile(const std::string& path);

// Writes data to path in place, creating it with the permissions mode (less
// the umask) or truncating what is there; failures read "open <path>: ..."
// or "write <path>: ...".
Error WriteFile(const std::string& path, std::string_view data, mode_t mode);

// Appends data to the file at path in one write, creating it with the
// permissions mode (less the umask); a symbolic link at path is refused.
// Other writers appending to the same file never interleave with it.
Error AppendFile(const std::string& path, std::string_view data, mode_t mode);

// Creates dir and any missing parents with the given permissions.
Error MkdirAll(const std::string& dir, mode_t mode);

// Writes data to a new file in dir named tempPrefix + a random part +
// tempSuffix, with the permissions mode, and returns its path. On failure
// no file is left behind.
Result<std::string> WriteTempFile(const std::string& dir, std::string_view data, mode_t mode,
                                  std::string_view tempPrefix, std::string_view tempSuffix = "");

// Replaces path whole or not at all: the data goes to a new temporary file
// in the same directory, named tempPrefix + a random part + tempSuffix,
// which gets the permissions mode and is then renamed over path. On any
// failure the temporary file is removed and path is left as it was.
Error WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode, std::string_view tempPrefix,
                      std::string_view tempSuffix = "");

// Renames from to to, replacing to; failures read "rename <from> <to>: <reason>".
Error Rename(const std::string& from, const std::string& to);

// Path helpers on "/"-separated paths.
std::string JoinPath(std::string_view dir, std::string_view name);
std::string DirName(std::string_view path);  // "." for a bare name
std::string BaseName(std::string_view path);
// path itself when absolute, else joined to cwd; "." and ".." are resolved lexically.
std::string AbsPath(std::string_view cwd, std::string_view path);
std::string CleanPath(std::string_view path);

}  // namespace base
