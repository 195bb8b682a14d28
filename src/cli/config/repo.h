// The repository file .ruvelo.json: found upward from a directory, written
// where a new one belongs; and how every file in a repository is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/file_update.h"
#include "base/result.h"
#include "cli/config/settings.h"

namespace config {

inline constexpr const char* kRepoFileName = ".ruvelo.json";

struct FoundRepo {
  std::string Path;                  // absolute; empty when no file was found
  std::optional<config::Repo> Repo;  // present when a file was found
  // Files passed over on the way because another user owns them.
  std::vector<std::string> Ignored;
};

// The .ruvelo.json in dir or its nearest ancestor that has one. Inside the
// git work tree that holds dir (up to the directory with the .git entry) a
// file is taken whoever owns it, so that a checkout mounted into a
// container works; above it, or where there is no work tree, only a file
// of the current user or the administrator is, since anyone may have
// planted one in a shared directory such as /tmp to capture the tokens
// sent to the server it names. Another is recorded in Ignored and the
// search goes on upward. A file that does not decode is an error naming
// it; a directory that cannot be read ends the search with the operating
// system's error.
base::Result<FoundRepo> FindRepo(const std::string& dir);

// Where a new repository file belongs: the nearest directory from dir
// upward that holds a .git entry, else dir itself (made absolute).
std::string FindRepoRoot(const std::string& dir);

// Writes the record as indented JSON with permissions 0644, through
// UpdateRepositoryFile within the file's own directory; failures read
// "write <path>: <reason>".
base::Error WriteRepo(const std::string& path, const Repo& repo);

// Every write into a repository goes through here: a file below root
// (the repository's directory) changed with permissions 0644, under a lock
// and never through a symbolic link that leads out of root (see
// base::UpdateFileInside).
base::Error UpdateRepositoryFile(const std::string& root, const std::string& path, const base::FileChange& change);

}  // namespace config
