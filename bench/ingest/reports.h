// Synthetic test reports in the shapes the real tools write, of a given
// size, for measuring the parsers. The same seed gives the same report.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// A `go test -json` event stream: packages of tests with subtests, log
// output, frames, and a few failures.
std::string GoJSONReport(size_t bytes);

// The `go test -v` text of a comparable run.
std::string GoTextReport(size_t bytes);

// A JUnit document: a testsuites root, suites of test cases with times,
// a few failures with stack traces, errors, skips and captured output.
std::string JUnitReport(size_t bytes);

// Reports of the same shape in the other formats: classes of 50 tests
// (Cucumber: features of 20 scenarios of 5 steps; TAP: suites of 20
// subtests with YAML), a few failures with stack traces and output.
std::string TRXReport(size_t bytes);
std::string NUnit3Report(size_t bytes);
std::string XUnit2Report(size_t bytes);
std::string CucumberReport(size_t bytes);
std::string TAPReport(size_t bytes);

}  // namespace bench
