// Release archives built in memory for tests.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/update/testzip.h"

namespace update {

struct testEntry {
  std::string path;
  std::string data;
  unsigned type = AE_IFREG;  // AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFIFO
  std::string hardlink;      // for a regular file: the path it is a hard link to
  std::string symlink;       // for AE_IFLNK: the target
};

enum class archiveFormat { zip, tarGz, tar };

// The entries as a .zip archive made on a Unix system, which records each
// entry's type in its mode; a link's target is its data. Zip has no hard
// links.
inline std::string testZip(const std::vector<testEntry>& entries) {
  std::vector<zipEntry> zipped;
  for (const testEntry& e : entries) {
    if (!e.hardlink.empty()) std::abort();
    zipped.push_back({.name = e.path,
                      .data = e.type == AE_IFLNK ? e.symlink : e.data,
                      .unixMode = e.type | (e.type == AE_IFDIR ? 0755u : 0644u)});
  }
  return makeZip(zipped);
}

// An archive of the entries, in order.
inline std::string makeArchive(archiveFormat format, const std::vector<testEntry>& entries) {
  if (format == archiveFormat::zip) return testZip(entries);
  std::string out;
  struct archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  if (format == archiveFormat::tarGz) archive_write_add_filter_gzip(a);
  auto append = [](struct archive*, void* sink, const void* buf, size_t n) -> la_ssize_t {
    static_cast<std::string*>(sink)->append(static_cast<const char*>(buf), n);
    return static_cast<la_ssize_t>(n);
  };
  archive_write_set_bytes_in_last_block(a, 1);  // no padding after the archive
  if (archive_write_open(a, &out, nullptr, append, nullptr) != ARCHIVE_OK) std::abort();
  for (const testEntry& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
    if (!e.hardlink.empty()) archive_entry_set_hardlink(entry, e.hardlink.c_str());
    if (!e.symlink.empty()) archive_entry_set_symlink(entry, e.symlink.c_str());
    archive_entry_set_size(entry,
                           e.type == AE_IFREG && e.hardlink.empty() ? static_cast<la_int64_t>(e.data.size()) : 0);
    if (archive_write_header(a, entry) != ARCHIVE_OK) std::abort();
    if (archive_entry_size(entry) > 0) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

}  // namespace update
