/*
 * Combines facts compiled into the program with a stamp that can be written into the finished
 * executable. The stamp's section is read and parsed once, and thisBuild lays its version and
 * channel over the compiled-in values. The pure functions compose and fromSourceRelease then work
 * on that Build, so tests can pass them facts of their own.
 */
#include "buildinfo/buildinfo.h"

#include "base/text.h"
#include "buildinfo/stamp.h"

namespace buildinfo {

std::string compose(const Build& b) {
  if (!b.versionOverride.empty()) return std::string(b.versionOverride);
  const std::string version(base::TrimSpace(b.releaseVersion));
  std::string revision(base::TrimSpace(b.revision));
  bool dirty = false;
  // The stamp replaces the build-time revision even when its own is empty. Only the exact text
  // "true" marks the build dirty.
  if (b.hasVCSStamp) {
    revision = std::string(b.vcsRevision);
    dirty = b.vcsModified == "true";
  }
  // Cuts a full 40-character hash to its first 12 characters; shorter revisions stay whole.
  if (revision.size() > 12) revision.resize(12);
  if (version.ends_with("+dev")) {
    std::string out = version;
    if (!revision.empty()) out += "." + revision;
    if (dirty) out += ".dirty";
    return out;
  }
  // A release version leaves out the revision: v1.0.1 from a modified tree gives v1.0.1+dirty.
  return dirty ? version + "+dirty" : version;
}

bool fromSourceRelease(const Build& b) {
  return b.channel.empty() && !b.hasVCSStamp && !base::TrimSpace(b.releaseVersion).ends_with("+dev");
}

ReleaseStamp parseReleaseStamp(std::string_view text) {
  ReleaseStamp stamp;
  for (const std::string& line : base::Split(text, "\n")) {
    // Splits at the first '=' only, so a value may contain more, as in a URL query or base64
    // padding.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value(base::TrimSpace(std::string_view(line).substr(eq + 1)));
    // A repeated version, channel or site line overwrites the earlier one, whereas key lines add
    // up.
    if (key == "version") stamp.version = value;
    if (key == "channel") stamp.channel = value;
    if (key == "site") stamp.site = value;
    if (key == "key" && !value.empty()) stamp.keys.push_back(value);
  }
  return stamp;
}

namespace {

// The release step replaces this section's bytes in a built executable
// (objcopy --update-section), keeping its size; the rest of the section
// stays NUL. volatile, so that the compiler cannot fold the reads into the
// build's own bytes. Room for a release site's URL of several hundred
// characters and a dozen public keys.
[[gnu::section(".ruvelo_release"), gnu::used]] volatile const char kReleaseSection[4096] = "\n";

const ReleaseStamp& released() {
  static const ReleaseStamp stamp = [] {
    std::string text;
    // Stops at the first NUL. The built-in content is a lone newline, which parses to an empty
    // stamp.
    for (size_t i = 0; i < sizeof kReleaseSection && kReleaseSection[i] != '\0'; ++i) text += kReleaseSection[i];
    return parseReleaseStamp(text);
  }();
  return stamp;
}

Build thisBuild() {
  // Build holds views, and those taken from the stamp stay valid because released() returns a
  // static object.
  const ReleaseStamp& release = released();
  return Build{
      .releaseVersion = stamp::kReleaseVersion,
      .versionOverride = release.version.empty() ? std::string_view(stamp::kVersionOverride) : release.version,
      .revision = stamp::kRevision,
      .hasVCSStamp = stamp::kHasVCSStamp,
      .vcsRevision = stamp::kVCSRevision,
      .vcsModified = stamp::kVCSModified,
      .channel = release.channel,
  };
}

}  // namespace

std::string String() { return compose(thisBuild()); }
bool InstalledFromSource() { return fromSourceRelease(thisBuild()); }
bool InstalledByPackage() { return released().channel == "deb"; }

std::string_view OS() { return stamp::kOS; }
std::string_view Arch() { return stamp::kArch; }
std::string_view ReleaseSite() {
  return released().site.empty() ? std::string_view(stamp::kReleaseSite) : released().site;
}
std::vector<std::string> ReleaseKeys() {
  // Stamped keys replace the configured ones entirely; the two lists are never merged.
  if (!released().keys.empty()) return released().keys;
  std::vector<std::string> keys;
  for (const std::string& key : base::Split(stamp::kReleaseKeys, " ")) {
    // Repeated spaces in the configured list yield empty pieces, which are dropped.
    if (!key.empty()) keys.push_back(key);
  }
  return keys;
}

}  // namespace buildinfo
