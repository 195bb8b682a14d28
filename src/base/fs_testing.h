// Scratch directories and files for tests that touch the file system.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/fs.h"
#include "base/path_style.h"

namespace base::testing {

// Whether the tests run on Windows, whose files have no permission bits
// and whose links ask for rights a test may not hold.
inline bool OnWindows() { return SystemPathStyle() == PathStyle::Windows; }

// A new empty directory in the system's temporary directory (/tmp here),
// with symbolic links resolved, so that paths found by walking up from it
// compare equal to it.
inline std::string TempDir() {
  const std::filesystem::path parent = OnWindows() ? std::filesystem::temp_directory_path() : "/tmp";
  std::random_device seed;
  while (true) {
    const std::filesystem::path dir = parent / ("ruvelo-test-" + std::to_string(seed()));
    std::error_code ec;
    if (std::filesystem::create_directory(dir, ec)) return *ResolvePath(dir.string());
    if (ec) return "";
  }
}

inline void MakeDir(const std::string& path) { (void)MkdirAll(path, 0755); }

// Creates path's directories and writes text to it.
inline void WriteTextFile(const std::string& path, const std::string& text) {
  MakeDir(DirName(path));
  (void)WriteFile(path, text, 0644);
}

// The names in dir, "." and ".." left out, in no particular order.
inline std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) out.push_back(entry.path().filename().string());
  return out;
}

// A symbolic link at link to target (relative to the link's directory, or
// absolute); false when the system would not make one. Windows lets a
// user make links in developer mode only, and Wine 8's CreateSymbolicLinkW
// reports success without making anything, hence the look afterwards.
inline bool MakeSymlink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  const bool toDirectory = IsDirectory(JoinPath(DirName(link), target)) || IsDirectory(target);
  std::wstring wideTarget = std::filesystem::path(target).make_preferred().wstring();
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (toDirectory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  return CreateSymbolicLinkW(std::filesystem::path(link).wstring().c_str(), wideTarget.c_str(), flags) != 0 &&
         EntryExists(link);
#else
  return ::symlink(target.c_str(), link.c_str()) == 0;
#endif
}

// Whether MakeSymlink makes links here; where it does not, the tests of
// what is done about links skip with this reason.
inline bool SymlinksWork() {
  const std::string dir = TempDir();
  return MakeSymlink("target", JoinPath(dir, "probe"));
}
constexpr const char* kNoSymlinks =
    "no symbolic links here: Wine 8 makes none (CreateSymbolicLinkW reports success and makes nothing), Windows "
    "makes them for a user in developer mode only";

// Gives the file at path to a user other than the current one; false
// where that takes rights the test does not have (root here; on Windows,
// the right to restore files, which tests do not ask for).
inline bool GiveToAnotherUser(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return ::geteuid() == 0 && ::chown(path.c_str(), 4242, 4242) == 0;
#endif
}

// Where Windows has no permission bits, the tests of modes skip with this.
constexpr const char* kNoFileModes = "Windows files have no permission bits";

}  // namespace base::testing
