// What the build knows about itself: the client's version string, the
// build target's platform names, where releases come from, and how this
// executable reached its user: from a release archive, a Debian package or
// a source release.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace buildinfo {

// What the build knows about itself.
struct Build {
  std::string_view releaseVersion;  // the compiled-in release version
  std::string_view versionOverride;  // replaces everything when non-empty
  std::string_view revision;  // build-time revision, used without a VCS stamp
  bool hasVCSStamp = false;
  std::string_view vcsRevision;
  std::string_view vcsModified;  // "true" when the tree had uncommitted changes
  // How the release step shipped this executable: "archive" in a release
  // archive, "deb" in the Debian package, empty when it did not.
  std::string_view channel;
};

// What the release step (scripts/release) writes into a built executable:
// the version it releases it as, which replaces the computed one, its
// channel, the release site it updates from and the keys its releases must
// be signed with, which replace the ones the build was configured with.
// The stamp is lines of key=value, a key=... line for each public key;
// unknown keys are ignored.
struct ReleaseStamp {
  std::string version;
  std::string channel;
  std::string site;
  std::vector<std::string> keys;
};
ReleaseStamp parseReleaseStamp(std::string_view text);

// The version string of this build, e.g. v1.0.1, v1.0.1+dirty or
// v1.1.0+dev.0123456789ab.
std::string String();

// The version string that a build with these facts reports.
std::string compose(const Build& b);

// Whether a build with these facts was made from a published source release
// (a release version, not a "+dev" one, no version-control stamp, and not
// shipped by the release step): the executable was then installed by hand
// with the build tools, not from a release archive, and is updated the same
// way.
bool fromSourceRelease(const Build& b);
bool InstalledFromSource();

// Whether this executable was installed by its Debian package, and so is
// updated by the package manager.
bool InstalledByPackage();

// Operating system and processor architecture of the build target, in the
// lower-case names release archives use (linux, amd64).
std::string_view OS();
std::string_view Arch();

// The release site this executable updates from: the one the release step
// stamped into it, else the one the build was configured with
// (RUVELO_RELEASE_SITE); empty when neither named one, and then it has no
// release site of its own.
std::string_view ReleaseSite();

// The public keys (base64 SubjectPublicKeyInfo) of which one must have
// signed a release before it is installed: the ones the release step
// stamped into this executable, else the ones the build was configured
// with (RUVELO_RELEASE_KEYS); none when neither named any, and then this
// executable installs no release.
std::vector<std::string> ReleaseKeys();

}  // namespace buildinfo
