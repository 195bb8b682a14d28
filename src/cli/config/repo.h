// The repository file .ruvelo.json: found upward from a directory, written
// where a new one belongs.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "cli/config/settings.h"

namespace config {

inline constexpr const char* kRepoFileName = ".ruvelo.json";

struct FoundRepo {
  std::string Path;                  // absolute; empty when no file was found
  std::optional<config::Repo> Repo;  // present when a file was found
};

// The .ruvelo.json in dir or its nearest ancestor that has one. A file
// that does not decode is an error naming it; a directory that cannot be
// read ends the search with the operating system's error.
base::Result<FoundRepo> FindRepo(const std::string& dir);

// Where a new repository file belongs: the nearest directory from dir
// upward that holds a .git entry, else dir itself (made absolute).
std::string FindRepoRoot(const std::string& dir);

// Writes the record as indented JSON, in place, with permissions 0644.
base::Error WriteRepo(const std::string& path, const Repo& repo);

}  // namespace config
