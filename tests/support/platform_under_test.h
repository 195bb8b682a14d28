// The platform of the executable under test, which may be another than the
// tests' own (a Windows build's ruvelo.exe under Wine): the names its
// release archives carry and how it writes this machine's paths.
#pragma once

#include <string>

namespace testing_support {

struct PlatformUnderTest {
  std::string os;
  std::string arch;
  std::string executable;  // the executable's name in its release archives
};
PlatformUnderTest UnderTest();

// path, a path of this machine, as the executable under test names it:
// under Wine on drive Z:, which is /, with backslashes.
std::string PathUnderTest(const std::string& path);

}  // namespace testing_support
