// The reports of real test runners (tests/fixtures/reports) that the
// end-to-end tests feed to utest and test sync.
#pragma once

#include <string>

namespace testing_support {

// The path of one of them; the end-to-end tests' build names the folder.
inline std::string reportFile(const std::string& name) { return std::string(RUVELO_REPORTS) + "/" + name; }

// The go test -json run that several tests record and sync.
inline const std::string kGoRun = reportFile("go-test.json");

}  // namespace testing_support
