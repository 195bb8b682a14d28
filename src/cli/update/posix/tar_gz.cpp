// .tar.gz archives through libarchive (libarchive.h).
#include "cli/update/tar_gz.h"

#include <cstdint>
#include <memory>
#include <new>

#include "base/io.h"
#include "cli/update/archive.h"
#include "cli/update/limits.h"
#include "cli/update/posix/libarchive.h"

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

// Only a regular file's own bytes count: a directory, a link (symbolic or
// hard) or a device of the same name is not the executable.
bool isExecutable(const Functions& lib, struct archive_entry* e, std::string_view executable) {
  const char* path = lib.entry_pathname(e);
  return lib.entry_filetype(e) == AE_IFREG && lib.entry_hardlink(e) == nullptr &&
         lastElement(path ? path : "") == executable;
}

}  // namespace

base::Result<std::optional<std::string>> extractTarGz(std::string_view data, std::string_view executable,
                                                      size_t limit) {
  const base::Result<const Functions*> loaded = libarchive::Load();
  if (!loaded.ok()) return loaded.error();
  const Functions& lib = **loaded;
  const std::unique_ptr<struct archive, int (*)(struct archive*)> owner(lib.read_new(), lib.read_free);
  struct archive* a = owner.get();
  if (a == nullptr) throw std::bad_alloc();
  lib.read_support_filter_gzip(a);
  lib.read_support_format_tar(a);
  if (lib.read_open_memory(a, data.data(), data.size()) != ARCHIVE_OK) return archiveError(lib, a);
  // Without a gzip layer the reader would take a plain tar as well.
  if (lib.filter_code(a, 0) != ARCHIVE_FILTER_GZIP) return base::New("not gzip-compressed data");

  struct archive_entry* entry = nullptr;
  while (true) {
    const int r = lib.read_next_header(a, &entry);
    if (r == ARCHIVE_EOF) return std::optional<std::string>();
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return archiveError(lib, a);
    const char* path = lib.entry_pathname(entry);
    if (base::Error e = checkEntryPath(path ? path : "")) return e;
    if (!isExecutable(lib, entry, executable)) continue;
    // A size the archive declares up front fails without inflating anything.
    if (lib.entry_size_is_set(entry) && static_cast<uint64_t>(lib.entry_size(entry)) > limit) {
      return tooLarge(path, limit);
    }
    entryReader reader(lib, a);
    base::Result<std::string> bytes = readLimited(reader, limit, path);
    if (!bytes.ok()) return bytes.error();
    return std::optional<std::string>(std::move(*bytes));
  }
}

}  // namespace update
