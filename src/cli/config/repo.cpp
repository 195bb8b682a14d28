#include "cli/config/repo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "base/fs.h"
#include "base/io.h"
#include "json/decode_text.h"
#include "json/record_values.h"

namespace config {

namespace {

base::Result<std::string> absolute(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/') return base::CleanPath(dir);
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return base::SystemError(errno);
  return base::AbsPath(cwd, dir);
}

}  // namespace

base::Result<FoundRepo> FindRepo(const std::string& dir) {
  base::Result<std::string> start = absolute(dir);
  if (!start.ok()) return start.error();
  for (std::string d = *start;; d = base::DirName(d)) {
    const std::string path = base::JoinPath(d, kRepoFileName);
    base::Result<std::string> text = base::ReadFile(path);
    if (text.ok()) {
      base::Result<Repo> repo = json::DecodeText<Repo>(*text);
      if (!repo.ok()) return base::Wrap(repo.error(), path + ": " + repo.error().Message());
      return FoundRepo{path, std::move(*repo)};
    }
    if (!base::IsOSError(text.error(), ENOENT)) return text.error();
    if (d == "/") return FoundRepo{};
  }
}

std::string FindRepoRoot(const std::string& dir) {
  base::Result<std::string> start = absolute(dir);
  if (!start.ok()) return dir;
  for (std::string d = *start;; d = base::DirName(d)) {
    struct stat st {};
    if (::lstat(base::JoinPath(d, ".git").c_str(), &st) == 0) return d;
    if (d == "/") return *start;
  }
}

base::Error WriteRepo(const std::string& path, const Repo& repo) {
  return base::WriteFile(path, json::Dump(json::Encode(repo)) + "\n", 0644);
}

}  // namespace config
