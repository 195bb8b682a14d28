#include "cli/update/archive.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "base/io.h"
#include "base/text.h"
#include "cli/update/libarchive.h"
#include "cli/update/limits.h"

namespace update {

namespace {

using libarchive::Functions;

// The archive's pending error as an error value.
base::Error archiveError(const Functions& lib, struct archive* a) {
  const char* text = lib.error_string(a);
  return base::New(text ? text : "unreadable archive");
}

// The data of the archive's current entry.
class entryReader final : public base::Reader {
 public:
  entryReader(const Functions& lib, struct archive* a) : lib_(lib), a_(a) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    const la_ssize_t n = lib_.read_data(a_, buf, size);
    if (n < 0) return archiveError(lib_, a_);
    return static_cast<size_t>(n);
  }

 private:
  const Functions& lib_;
  struct archive* a_;
};

// The last element of an entry's path, trailing slashes ignored.
std::string_view lastElement(const char* path) {
  std::string_view p = path ? path : "";
  while (p.ends_with('/')) p.remove_suffix(1);
  const size_t slash = p.rfind('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

// Whether an entry's path would land outside the directory the archive is
// unpacked into: an absolute path, or one with a ".." element. Nothing is
// unpacked here, but an archive that holds such a path is not a release.
bool leavesTarget(const char* path) {
  const std::string_view p = path ? path : "";
  if (p.starts_with('/')) return true;
  for (size_t start = 0; start <= p.size();) {
    const size_t end = std::min(p.find('/', start), p.size());
    if (p.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Only a regular file's own bytes count: a directory, a link (symbolic or
// hard) or a device of the same name is not the executable.
bool isExecutable(const Functions& lib, struct archive_entry* e, std::string_view executable) {
  return lib.entry_filetype(e) == AE_IFREG && lib.entry_hardlink(e) == nullptr &&
         lastElement(lib.entry_pathname(e)) == executable;
}

}  // namespace

std::string ArchiveName(std::string_view version, std::string_view os, std::string_view arch) {
  return "ruvelo_" + std::string(version) + "_" + std::string(os) + "_" + std::string(arch) +
         (os == "windows" ? ".zip" : ".tar.gz");
}

std::string executableName(std::string_view os) { return os == "windows" ? "ruvelo.exe" : "ruvelo"; }

base::Result<std::string> Extract(std::string_view archiveName, std::string_view data, std::string_view executable) {
  return extract(archiveName, data, executable, kMaxExecutableBytes);
}

base::Result<std::string> extract(std::string_view archiveName, std::string_view data, std::string_view executable,
                                  size_t limit) {
  const std::string name(archiveName);
  auto failed = [&](const base::Error& cause) { return base::Wrap(cause, name + ": " + cause.Message()); };

  const bool zip = archiveName.ends_with(".zip");
  const bool tarGz = archiveName.ends_with(".tar.gz");
  if (!zip && !tarGz) return base::New(name + ": unknown archive format");

  const base::Result<const Functions*> loaded = libarchive::Load();
  if (!loaded.ok()) return failed(loaded.error());
  const Functions& lib = **loaded;
  const std::unique_ptr<struct archive, int (*)(struct archive*)> owner(lib.read_new(), lib.read_free);
  struct archive* a = owner.get();
  if (a == nullptr) throw std::bad_alloc();
  if (zip) {
    // The seekable reader goes by the central directory, the archive's
    // authoritative table of contents.
    lib.read_support_format_zip_seekable(a);
  } else {
    lib.read_support_filter_gzip(a);
    lib.read_support_format_tar(a);
  }
  if (lib.read_open_memory(a, data.data(), data.size()) != ARCHIVE_OK) return failed(archiveError(lib, a));
  // Without a gzip layer the reader would take a plain tar as well.
  if (tarGz && lib.filter_code(a, 0) != ARCHIVE_FILTER_GZIP) return failed(base::New("not gzip-compressed data"));

  struct archive_entry* entry = nullptr;
  while (true) {
    const int r = lib.read_next_header(a, &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return failed(archiveError(lib, a));
    const char* path = lib.entry_pathname(entry);
    if (leavesTarget(path)) return base::New(name + ": " + base::Quote(path) + " leaves the archive's directory");
    if (!isExecutable(lib, entry, executable)) continue;
    const std::string entryName = name + ": " + path;
    // A size the archive declares up front fails without inflating anything.
    if (lib.entry_size_is_set(entry) && static_cast<uint64_t>(lib.entry_size(entry)) > limit) {
      return tooLarge(entryName, limit);
    }
    entryReader reader(lib, a);
    return readLimited(reader, limit, entryName);
  }
  return base::New(name + " does not contain " + std::string(executable));
}

}  // namespace update
