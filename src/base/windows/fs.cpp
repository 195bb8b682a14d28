#include "base/fs.h"

#include <aclapi.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <random>

#include "base/context.h"
#include "base/io.h"
#include "base/listed_temp_file.h"
#include "base/temporaries.h"
#include "base/windows/security.h"
#include "base/windows/win32.h"

namespace base {

namespace {

// FileDispositionInfoEx (Windows 10 1607 on), which the headers declare
// only for builds that target that release alone.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows has no permission bits; a mode that gives the group and others
// nothing (0600, 0700) asks for what only the owner may open.
bool ownerOnly(FileMode mode) { return (mode & 077) == 0; }

HANDLE openPath(const std::string& path, DWORD access, DWORD disposition, DWORD flags,
                SECURITY_ATTRIBUTES* security = nullptr) {
  return CreateFileW(Widen(path).c_str(), access, kShareAll, security, disposition, flags, nullptr);
}

// Whether an open handle is a symbolic link or a junction, the reparse
// points that lead elsewhere, rather than the file itself.
bool isLink(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return false;
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (info.ReparseTag == IO_REPARSE_TAG_SYMLINK || info.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

Error linkRefused(std::string_view op, const std::string& path) {
  return PathError(op, path, WindowsError(ERROR_CANT_RESOLVE_FILENAME));
}

// The rest of an open file.
Result<std::string> readOpenFile(HANDLE h, const std::string& path) {
  std::string out;
  char buf[64 * 1024];
  while (true) {
    DWORD n = 0;
    if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) return WindowsPathError("read", path, GetLastError());
    if (n == 0) return out;
    out.append(buf, n);
  }
}

Result<std::string> readFileWithFlags(const std::string& path, DWORD flags) {
  const OwnedHandle h(openPath(path, GENERIC_READ, OPEN_EXISTING, flags));
  if (!h.valid()) return OpenForReadingError(path, GetLastError());
  if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 && isLink(h.get())) return linkRefused("open", path);
  return readOpenFile(h.get(), path);
}

// The volume and file index that tell one file from every other.
struct fileIdentity {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const fileIdentity&) const = default;
};

std::optional<fileIdentity> identityOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return fileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The attributes of what path leads to, links followed; an error when
// nothing is there.
Result<DWORD> followedAttributes(const std::string& path) {
  const OwnedHandle h(openPath(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  if (!h.valid()) return WindowsPathError("stat", path, GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.get(), &info)) return WindowsPathError("stat", path, GetLastError());
  return info.dwFileAttributes;
}

// The final path of an open file, in the form the user writes: without the
// \\?\ prefix Windows puts before it.
Result<std::string> finalPathOf(HANDLE h, const std::string& path) {
  std::wstring name(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return WindowsPathError("resolve", path, GetLastError());
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    name.resize(n);
  }
  std::string out = Narrow(name);
  if (out.starts_with("\\\\?\\UNC\\")) return "\\\\" + out.substr(8);
  if (out.starts_with("\\\\?\\")) return out.substr(4);
  return out;
}

}  // namespace

Result<std::string> ReadFile(const std::string& path) { return readFileWithFlags(path, 0); }

Result<std::string> ReadFileNoFollow(const std::string& path) {
  return readFileWithFlags(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

Result<OwnedText> ReadFileWithOwner(const std::string& path) {
  const OwnedHandle h(openPath(path, GENERIC_READ, OPEN_EXISTING, 0));
  if (!h.valid()) return OpenForReadingError(path, GetLastError());
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD got = GetSecurityInfo(h.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                    nullptr, &descriptor);
  if (got != ERROR_SUCCESS) return WindowsPathError("stat", path, got);
  const bool trusted = IsTrustedOwner(owner);
  LocalFree(descriptor);
  Result<std::string> text = readOpenFile(h.get(), path);
  if (!text.ok()) return text.error();
  return OwnedText{std::move(*text), trusted};
}

Result<std::string> ResolvePath(const std::string& path) {
  OwnedHandle h(openPath(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  if (h.valid()) return finalPathOf(h.get(), path);
  const DWORD missing = GetLastError();
  if (missing != ERROR_FILE_NOT_FOUND) return WindowsPathError("resolve", path, missing);
  // The last part need not exist; its directory must.
  const std::string dir = DirName(path);
  h.reset(openPath(dir, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  if (!h.valid()) return WindowsPathError("resolve", path, GetLastError());
  const Result<std::string> resolved = finalPathOf(h.get(), path);
  if (!resolved.ok()) return resolved.error();
  return CleanPath(JoinPath(*resolved, BaseName(path)));
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  // Removed while still held, its name at once where the system can (a
  // waiter that gets the lock afterwards sees that its file is gone and
  // starts over on a new one); else when the last holder lets go.
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  if (!SetFileInformationByHandle(h, kFileDispositionInfoEx, &posix, sizeof posix)) {
    FILE_DISPOSITION_INFO later{TRUE};
    SetFileInformationByHandle(h, FileDispositionInfo, &later, sizeof later);
  }
  _close(fd_);
}

Result<FileLock> LockFile(const std::string& path) {
  OwnerOnlyAccess access;
  // A file its last holder removed stays until every waiter on it has
  // closed it, where the system cannot take its name away at once, and
  // cannot be opened meanwhile: the waiters are on their way out, so a
  // refusal while the file is there is tried again for a while.
  constexpr int kPendingTries = 2000;
  int pending = 0;
  while (true) {
    OwnedHandle h(openPath(path, GENERIC_READ | GENERIC_WRITE | DELETE, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT,
                           access.Attributes()));
    if (!h.valid()) {
      const DWORD err = GetLastError();
      if (err == ERROR_ACCESS_DENIED && EntryExists(path) && ++pending < kPendingTries) {
        Sleep(1);
        continue;
      }
      return WindowsPathError("lock", path, err);
    }
    if (isLink(h.get())) return linkRefused("lock", path);
    OVERLAPPED whole{};
    if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
      return WindowsPathError("lock", path, GetLastError());
    }
    // The holder before us removes the file as it lets go; the lock counts
    // only while the path still names the file that is locked.
    const std::optional<fileIdentity> held = identityOf(h.get());
    const OwnedHandle named(openPath(path, 0, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
    if (held && named.valid() && identityOf(named.get()) == held) {
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.get()), _O_RDWR);
      if (fd < 0) return PathError("lock", path, errno);
      h.release();
      return FileLock(fd, path);
    }
  }
}

namespace {

// Writes all of data to an open file.
Error writeAll(HANDLE h, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 30));
    DWORD n = 0;
    if (!::WriteFile(h, data.data(), chunk, &n, nullptr)) return WindowsPathError("write", path, GetLastError());
    data.remove_prefix(n);
  }
  return Error();
}

}  // namespace

Error WriteFile(const std::string& path, std::string_view data, FileMode mode) {
  OwnerOnlyAccess access;
  // CREATE_ALWAYS truncates a file that is there, keeping who may open it.
  const OwnedHandle h(openPath(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               ownerOnly(mode) ? access.Attributes() : nullptr));
  if (!h.valid()) return WindowsPathError("open", path, GetLastError());
  return writeAll(h.get(), data, path);
}

Error AppendFile(const std::string& path, std::string_view data, FileMode mode) {
  OwnerOnlyAccess access;
  // Appending access alone makes each write land at the end, whoever else
  // appends meanwhile.
  const OwnedHandle h(openPath(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT,
                               ownerOnly(mode) ? access.Attributes() : nullptr));
  if (!h.valid()) return WindowsPathError("open", path, GetLastError());
  if (isLink(h.get())) return linkRefused("open", path);
  DWORD n = 0;
  if (!::WriteFile(h.get(), data.data(), static_cast<DWORD>(data.size()), &n, nullptr) || n != data.size()) {
    return WindowsPathError("write", path, GetLastError());
  }
  return Error();
}

Error MkdirAll(const std::string& dir, FileMode mode) {
  const DWORD attributes = GetFileAttributesW(Widen(dir).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Error();
    return PathError("mkdir", dir, ENOTDIR);
  }
  const std::string parent = DirName(dir);
  if (parent != dir && parent != ".") {
    if (Error e = MkdirAll(parent, mode)) return e;
  }
  OwnerOnlyAccess access;
  if (!CreateDirectoryW(Widen(dir).c_str(), ownerOnly(mode) ? access.Attributes() : nullptr)) {
    const DWORD err = GetLastError();
    if (err != ERROR_ALREADY_EXISTS) return WindowsPathError("mkdir", dir, err);
  }
  return Error();
}

namespace {

// A name part no other writer is likely to pick at the same moment.
std::string randomPart() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string out(8, ' ');
  for (char& c : out) c = kLetters[pick(generator)];
  return out;
}

}  // namespace

// The data is on the disk before the file is closed, so that a rename over
// the old file never leaves an empty one.
Result<std::string> WriteListedTempFile(const std::string& dir, std::string_view data, FileMode mode,
                                        std::string_view tempPrefix, std::string_view tempSuffix,
                                        std::optional<TemporaryFile>& listed) {
  OwnerOnlyAccess access;
  constexpr int kAttempts = 100;
  for (int attempt = 0;; ++attempt) {
    const std::string temp = JoinPath(dir, std::string(tempPrefix) + randomPart() + std::string(tempSuffix));
    OwnedHandle h(openPath(temp, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           ownerOnly(mode) ? access.Attributes() : nullptr));
    if (!h.valid()) {
      const DWORD err = GetLastError();
      if (err == ERROR_FILE_EXISTS && attempt < kAttempts) continue;
      return WindowsPathError("open", temp, err);
    }
    listed.emplace(temp);
    Error e = writeAll(h.get(), data, temp);
    if (!e && !FlushFileBuffers(h.get())) e = WindowsPathError("write", temp, GetLastError());
    h.reset();
    if (e) {
      DeleteFileW(Widen(temp).c_str());
      listed.reset();
      return e;
    }
    return temp;
  }
}

// Windows refuses to replace a file that another process has open, as
// another ruvelo reading the same file does for a moment, or a virus
// scanner looking at a file just written. Such a hold lasts milliseconds,
// so the replacement is tried again for about a second before it fails.
Error Rename(const std::string& from, const std::string& to) {
  const std::wstring source = Widen(from), target = Widen(to);
  DWORD pause = 1;
  for (DWORD waited = 0;; waited += pause, pause = std::min<DWORD>(pause * 2, 50)) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return Error();
    const DWORD err = GetLastError();
    const bool held = (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION) && EntryExists(to);
    if (!held || waited >= 1000) return WindowsPathError("rename", from + " " + to, err);
    Sleep(pause);
  }
}

Result<bool> PathExists(const std::string& path) {
  const Result<DWORD> attributes = followedAttributes(path);
  if (attributes.ok()) return true;
  if (IsOSError(attributes.error(), ENOENT)) return false;
  return attributes.error();
}

bool IsDirectory(const std::string& path) {
  const Result<DWORD> attributes = followedAttributes(path);
  return attributes.ok() && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EntryExists(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// What the callers ask of the bits: whether the owner may write (not a
// read-only file) and, as every file may be run that Windows knows how to
// run, the owner's right to run it.
Result<FileMode> Permissions(const std::string& path) {
  const Result<DWORD> attributes = followedAttributes(path);
  if (!attributes.ok()) return attributes.error();
  return static_cast<FileMode>((*attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0555 : 0755);
}

Error RemoveFile(const std::string& path) {
  if (!DeleteFileW(Widen(path).c_str())) return WindowsPathError("remove", path, GetLastError());
  return Error();
}

Result<std::string> WorkingDirectory() {
  std::wstring dir(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
    if (n == 0) return WindowsError(GetLastError());
    if (n < dir.size()) {
      dir.resize(n);
      return Narrow(dir);
    }
    dir.resize(n);
  }
}

}  // namespace base
