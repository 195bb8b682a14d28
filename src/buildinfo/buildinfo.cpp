#include "buildinfo/buildinfo.h"

#include "base/text.h"
#include "buildinfo/stamp.h"

namespace buildinfo {

std::string compose(const Build& b) {
  if (!b.versionOverride.empty()) return std::string(b.versionOverride);
  const std::string version(base::TrimSpace(b.releaseVersion));
  std::string revision(base::TrimSpace(b.revision));
  bool dirty = false;
  if (b.hasVCSStamp) {
    revision = std::string(b.vcsRevision);
    dirty = b.vcsModified == "true";
  }
  if (revision.size() > 12) revision.resize(12);
  if (version.ends_with("+dev")) {
    std::string out = version;
    if (!revision.empty()) out += "." + revision;
    if (dirty) out += ".dirty";
    return out;
  }
  return dirty ? version + "+dirty" : version;
}

bool fromSourceRelease(const Build& b) {
  return !b.hasVCSStamp && !base::TrimSpace(b.releaseVersion).ends_with("+dev");
}

namespace {

Build thisBuild() {
  return Build{
      .releaseVersion = stamp::kReleaseVersion,
      .versionOverride = stamp::kVersionOverride,
      .revision = stamp::kRevision,
      .hasVCSStamp = stamp::kHasVCSStamp,
      .vcsRevision = stamp::kVCSRevision,
      .vcsModified = stamp::kVCSModified,
  };
}

}  // namespace

std::string String() { return compose(thisBuild()); }
bool InstalledFromSource() { return fromSourceRelease(thisBuild()); }

std::string_view OS() { return stamp::kOS; }
std::string_view Arch() { return stamp::kArch; }
std::string_view ReleaseSite() { return stamp::kReleaseSite; }

}  // namespace buildinfo
