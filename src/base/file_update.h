// Changing a file inside a directory tree that the change must not leave:
// read, changed and replaced whole under a lock, never written through a
// symbolic link.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/fs.h"
#include "base/result.h"

namespace base {

// What a file becomes, given what it holds (none when it does not exist);
// none leaves it as it is.
using FileChange = std::function<Result<std::optional<std::string>>(const std::optional<std::string>& current)>;

// Changes path, which lies in the tree below root. A symbolic link on the
// way (path itself or a directory to it) is followed only while it stays
// inside root: the file it leads to is read and replaced there, so the
// link stays a link. One that leads outside root is refused before
// anything is read. The file is replaced whole: the new content goes to a
// temporary file beside it with permissions mode, which is renamed over
// it. Concurrent changes of the same file wait for each other on a lock
// file beside it, so none is lost. Refusals and write failures read
// "write <path>: <reason>"; read failures and change's errors come back
// unchanged.
Error UpdateFileInside(const std::string& root, const std::string& path, FileMode mode, const FileChange& change);

}  // namespace base
