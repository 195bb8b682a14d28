/*
 * Names release archives and takes the executable out of one, entirely in memory. Extract supplies
 * the standard size limit to extract, which picks the zip or tar.gz reader by the archive name's
 * suffix. Both readers report a missing executable as an empty optional rather than an error, and
 * extract turns that into a message naming the archive.
 */
#include "cli/update/archive.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/text.h"
#include "cli/update/limits.h"
#include "cli/update/tar_gz.h"
#include "cli/update/zip.h"

namespace update {

namespace {

bool separator(char c) { return c == '/' || c == '\\'; }
bool asciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The executable from a .zip archive, or none. The whole central directory
// is checked before anything is read, so one bad entry anywhere refuses the
// archive.
base::Result<std::optional<std::string>> extractZip(std::string_view data, std::string_view executable,
                                                    size_t limit) {
  const base::Result<std::vector<zip::Entry>> entries = zip::Entries(data);
  if (!entries.ok()) return entries.error();
  for (const zip::Entry& e : *entries) {
    if (base::Error err = checkEntryPath(e.name)) return err;
  }
  for (const zip::Entry& e : *entries) {
    // A directory "ruvelo/" also has the last element "ruvelo", so the regular test is needed
    // besides the name. The first match wins.
    if (!e.regular || lastElement(e.name) != executable) continue;
    base::Result<std::string> bytes = zip::Read(data, e, limit);
    if (!bytes.ok()) return bytes.error();
    return std::optional<std::string>(std::move(*bytes));
  }
  return std::optional<std::string>();
}

}  // namespace

std::string ArchiveName(std::string_view version, std::string_view os, std::string_view arch) {
  return "ruvelo_" + std::string(version) + "_" + std::string(os) + "_" + std::string(arch) +
         (os == "windows" ? ".zip" : ".tar.gz");
}

std::string executableName(std::string_view os) { return os == "windows" ? "ruvelo.exe" : "ruvelo"; }

std::string_view lastElement(std::string_view path) {
  while (!path.empty() && separator(path.back())) path.remove_suffix(1);
  const auto last = std::find_if(path.rbegin(), path.rend(), separator);
  // The distance to rend is the offset just past the last separator: 4 for "a/b/ruvelo", leaving
  // "ruvelo". Without a separator it is 0 and the whole path remains.
  return path.substr(static_cast<size_t>(path.rend() - last));
}

base::Error checkEntryPath(std::string_view path) {
  // A leading separator covers absolute paths and network shares such as "\\host\share".
  bool leaves = !path.empty() && separator(path[0]);
  // "C:x" and "C:\x" both name a place on drive C.
  leaves = leaves || (path.size() >= 2 && path[1] == ':' && asciiLetter(path[0]));
  // Compares whole elements, so "a/../b" is refused at offset 2 while "..a" passes. The last
  // element ends at path.size(), which puts start past it and ends the loop.
  for (size_t start = 0; start <= path.size() && !leaves;) {
    const size_t end = static_cast<size_t>(std::find_if(path.begin() + start, path.end(), separator) - path.begin());
    leaves = path.substr(start, end - start) == "..";
    start = end + 1;
  }
  if (!leaves) return base::Error();
  return base::New(base::Quote(path) + " leaves the archive's directory");
}

base::Result<std::string> Extract(std::string_view archiveName, std::string_view data, std::string_view executable) {
  return extract(archiveName, data, executable, kMaxExecutableBytes);
}

base::Result<std::string> extract(std::string_view archiveName, std::string_view data, std::string_view executable,
                                  size_t limit) {
  const std::string name(archiveName);
  const bool zip = archiveName.ends_with(".zip");
  if (!zip && !archiveName.ends_with(".tar.gz")) return base::New(name + ": unknown archive format");
  base::Result<std::optional<std::string>> found =
      zip ? extractZip(data, executable, limit) : extractTarGz(data, executable, limit);
  if (!found.ok()) return base::Wrap(found.error(), name + ": " + found.error().Message());
  if (!*found) return base::New(name + " does not contain " + std::string(executable));
  // Moved through both the result and the optional, since the executable may be as large as 200
  // MiB.
  return std::move(**found);
}

}  // namespace update
