/*
 * Describes the executable under test: values from buildinfo when it is native, fixed ones when it
 * is a Windows build.
 */
#include "support/platform_under_test.h"

#include <algorithm>

#include "buildinfo/buildinfo.h"
#include "cli/update/archive.h"
#include "support/cli.h"

namespace testing_support {

PlatformUnderTest UnderTest() {
  PlatformUnderTest p;
  p.os = UnderWindows() ? "windows" : std::string(buildinfo::OS());
  p.arch = UnderWindows() ? "amd64" : std::string(buildinfo::Arch());
  p.executable = update::executableName(p.os);
  return p;
}

std::string PathUnderTest(const std::string& path) {
  if (!UnderWindows()) return path;
  // /tmp/a becomes Z:\tmp\a; the path should be absolute, since the drive is simply put before it.
  std::string shown = "Z:" + path;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  return shown;
}

}  // namespace testing_support
