#include "base/fs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/context.h"
#include "base/fd_stream.h"
#include "base/listed_temp_file.h"
#include "base/temporaries.h"
#include "base/text.h"

namespace base {

namespace {

// The rest of an open file; the descriptor is closed either way.
Result<std::string> readOpenFile(int fd, const std::string& path) {
  std::string out;
  char buf[64 * 1024];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return PathError("read", path, err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Result<std::string> readFileWithFlags(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return PathError("open", path, errno);
  return readOpenFile(fd, path);
}

}  // namespace

Result<std::string> ReadFile(const std::string& path) { return readFileWithFlags(path, 0); }

Result<std::string> ReadFileNoFollow(const std::string& path) { return readFileWithFlags(path, O_NOFOLLOW); }

Result<OwnedText> ReadFileWithOwner(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PathError("open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return PathError("stat", path, err);
  }
  const bool trusted = st.st_uid == ::geteuid() || st.st_uid == 0;
  Result<std::string> text = readOpenFile(fd, path);
  if (!text.ok()) return text.error();
  return OwnedText{std::move(*text), trusted};
}

Result<std::string> ResolvePath(const std::string& path) {
  // As many links as the kernel follows in one path before it gives up.
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int links = 0;; ++links) {
    char dir[PATH_MAX];
    if (::realpath(DirName(current).c_str(), dir) == nullptr) return PathError("resolve", path, errno);
    const std::string file = CleanPath(JoinPath(dir, BaseName(current)));
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
      if (errno == ENOENT) return file;
      return PathError("resolve", path, errno);
    }
    if (!S_ISLNK(st.st_mode)) return file;
    if (links == kMaxLinks) return PathError("resolve", path, ELOOP);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(file.c_str(), target, sizeof target);
    if (n < 0) return PathError("resolve", path, errno);
    if (static_cast<size_t>(n) == sizeof target) return PathError("resolve", path, ENAMETOOLONG);
    const std::string link(target, static_cast<size_t>(n));
    current = link.starts_with('/') ? link : JoinPath(dir, link);
  }
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  // Removed while still held: a waiter that gets the lock afterwards sees
  // that its file is gone and starts over on a new one.
  ::unlink(path_.c_str());
  ::close(fd_);
}

Result<FileLock> LockFile(const std::string& path) {
  while (true) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return PathError("lock", path, errno);
    int locked = 0;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int err = errno;
      ::close(fd);
      return PathError("lock", path, err);
    }
    // The holder before us removes the file as it lets go; the lock counts
    // only while the path still names the file that is locked.
    struct stat held {}, named {};
    const bool statted = ::fstat(fd, &held) == 0;
    const bool present = statted && ::lstat(path.c_str(), &named) == 0;
    if (!statted || (!present && errno != ENOENT)) {
      const int err = errno;
      ::close(fd);
      return PathError("lock", path, err);
    }
    if (present && held.st_dev == named.st_dev && held.st_ino == named.st_ino) return FileLock(fd, path);
    ::close(fd);
  }
}

namespace {

// Opens path with the flags and writes data to it.
Error writeOpened(const std::string& path, std::string_view data, int flags, FileMode mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, mode);
  if (fd < 0) return PathError("open", path, errno);
  FdWriter out(fd);
  Error written = out.Write(data);
  if (written) written = Wrap(written, "write " + path + ": " + written.Message());
  Error closed = ::close(fd) == 0 ? Error() : PathError("close", path, errno);
  return Join({written, closed});
}

}  // namespace

Error WriteFile(const std::string& path, std::string_view data, FileMode mode) {
  return writeOpened(path, data, O_TRUNC, mode);
}

Error AppendFile(const std::string& path, std::string_view data, FileMode mode) {
  return writeOpened(path, data, O_APPEND | O_NOFOLLOW, mode);
}

Error MkdirAll(const std::string& dir, FileMode mode) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Error();
    return PathError("mkdir", dir, ENOTDIR);
  }
  const std::string parent = DirName(dir);
  if (parent != dir && parent != "." && parent != "/") {
    if (Error e = MkdirAll(parent, mode)) return e;
  }
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return PathError("mkdir", dir, errno);
  return Error();
}

Result<std::string> WriteListedTempFile(const std::string& dir, std::string_view data, FileMode mode,
                                        std::string_view tempPrefix, std::string_view tempSuffix,
                                        std::optional<TemporaryFile>& listed) {
  std::string pattern = JoinPath(dir, std::string(tempPrefix) + "XXXXXX" + std::string(tempSuffix));
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemps(name.data(), static_cast<int>(tempSuffix.size()));
  if (fd < 0) return PathError("open", pattern, errno);
  std::string temp(name.data());
  listed.emplace(temp);
  auto fail = [&](Error e) {
    ::unlink(temp.c_str());
    listed.reset();
    return e;
  };
  if (::fchmod(fd, mode) != 0 && errno != ENOTSUP && errno != EPERM) {
    const int err = errno;
    ::close(fd);
    return fail(PathError("chmod", temp, err));
  }
  FdWriter out(fd);
  Error written = out.Write(data);
  Error closed = ::close(fd) == 0 ? Error() : PathError("close", temp, errno);
  if (written || closed) return fail(Join({written, closed}));
  return temp;
}

Error Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return PathError("rename", from + " " + to, errno);
  return Error();
}

Result<bool> PathExists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return PathError("stat", path, errno);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

Result<FileMode> Permissions(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathError("stat", path, errno);
  return static_cast<FileMode>(st.st_mode & 07777);
}

Error RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return PathError("remove", path, errno);
  return Error();
}

Result<std::string> WorkingDirectory() {
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return SystemError(errno);
  return std::string(cwd);
}

}  // namespace base
