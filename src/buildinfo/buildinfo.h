// What the build knows about itself: the client's version string, the
// build target's platform names, where releases come from, and whether this
// executable came from a source release rather than a release archive.
#pragma once

#include <string>
#include <string_view>

namespace buildinfo {

// What the build knows about itself.
struct Build {
  std::string_view releaseVersion;  // the compiled-in release version
  std::string_view versionOverride;  // replaces everything when non-empty
  std::string_view revision;  // build-time revision, used without a VCS stamp
  bool hasVCSStamp = false;
  std::string_view vcsRevision;
  std::string_view vcsModified;  // "true" when the tree had uncommitted changes
};

// The version string of this build, e.g. v1.0.1, v1.0.1+dirty or
// v1.1.0+dev.0123456789ab.
std::string String();

// The version string that a build with these facts reports.
std::string compose(const Build& b);

// Whether a build with these facts was made from a published source release
// (a release version, not a "+dev" one, and no version-control stamp):
// the executable was then installed by a package manager or by hand with
// the build tools, not from a release archive, and is updated the same way.
bool fromSourceRelease(const Build& b);
bool InstalledFromSource();

// Operating system and processor architecture of the build target, in the
// lower-case names release archives use (linux, amd64).
std::string_view OS();
std::string_view Arch();

// The release site the build was configured with (RUVELO_RELEASE_SITE).
std::string_view ReleaseSite();

}  // namespace buildinfo
