// Copies of this build's executable as the release step ships them: with
// the release stamp (buildinfo.h) naming the release site they update from
// and the keys they trust, and without debugging sections, which make the
// sanitizer build larger than the updater takes any executable to be.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ReleaseStamp {
  std::string site;               // "": the build's own
  std::vector<std::string> keys;  // base64 public keys; none: the build's own
};

// Writes the stamped copy of the build's executable to dest (a failed
// copy fails the test).
void stampedCopy(const std::string& dest, const ReleaseStamp& stamp);

}  // namespace testing_support
