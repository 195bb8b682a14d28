/*
 * Walks from a directory toward the root to find the repository file or the git work tree, and
 * writes repository files through one shared update function. FindRepo locates the work tree
 * first, because that decides whose files it accepts on the way up.
 */
#include "cli/config/repo.h"

#include <cerrno>

#include "base/fs.h"
#include "base/io.h"
#include "json/decode_text.h"
#include "json/record_values.h"

namespace config {

namespace {

base::Result<std::string> absolute(const std::string& dir) {
  if (base::IsAbsolutePath(dir)) return base::CleanPath(dir);
  const base::Result<std::string> cwd = base::WorkingDirectory();
  if (!cwd.ok()) return cwd.error();
  return base::AbsPath(*cwd, dir);
}

// The nearest directory from dir upward with a .git entry (a directory,
// or a file in a linked worktree).
std::optional<std::string> workTree(const std::string& dir) {
  for (std::string d = dir;; d = base::DirName(d)) {
    if (base::EntryExists(base::JoinPath(d, ".git"))) return d;
    // The root is its own parent, which ends the walk.
    if (base::DirName(d) == d) return std::nullopt;
  }
}

}  // namespace

base::Result<FoundRepo> FindRepo(const std::string& dir) {
  base::Result<std::string> start = absolute(dir);
  if (!start.ok()) return start.error();
  const std::optional<std::string> tree = workTree(*start);
  bool inTree = tree.has_value();
  FoundRepo found;
  for (std::string d = *start;; d = base::DirName(d)) {
    const std::string path = base::JoinPath(d, kRepoFileName);
    base::Result<base::OwnedText> file = base::ReadFileWithOwner(path);
    // Such a file is passed over before it is decoded, so broken JSON in it cannot fail the
    // search.
    if (file.ok() && !inTree && !file->OwnedByUserOrAdmin) {
      found.Ignored.push_back(path);
    } else if (file.ok()) {
      base::Result<Repo> repo = json::DecodeText<Repo>(file->Text);
      if (!repo.ok()) return base::Wrap(repo.error(), path + ": " + repo.error().Message());
      found.Path = path;
      found.Repo = std::move(*repo);
      return found;
    } else if (!base::IsOSError(file.error(), ENOENT)) {
      // Only a missing file lets the search go on; a directory of that name, for example, ends it
      // here.
      return file.error();
    }
    if (base::DirName(d) == d) return found;  // the root
    // Cleared after the tree's own directory was searched. From /s/repo/src with .git in /s/repo,
    // src and repo take any owner's file and /s does not.
    if (tree && d == *tree) inTree = false;
  }
}

std::string FindRepoRoot(const std::string& dir) {
  base::Result<std::string> start = absolute(dir);
  // When the path cannot be made absolute, the input is returned unchanged.
  if (!start.ok()) return dir;
  return workTree(*start).value_or(*start);
}

base::Error WriteRepo(const std::string& path, const Repo& repo) {
  const std::string text = json::Dump(json::Encode(repo)) + "\n";
  // The old text is ignored: the whole record replaces it, so members that Repo lacks are not
  // carried over.
  return UpdateRepositoryFile(base::DirName(path), path, [&](const std::optional<std::string>&) {
    return base::Result<std::optional<std::string>>(text);
  });
}

base::Error UpdateRepositoryFile(const std::string& root, const std::string& path, const base::FileChange& change) {
  return base::UpdateFileInside(root, path, 0644, change);
}

}  // namespace config
