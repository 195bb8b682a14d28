// What utest leaves on a CI job's page: the Markdown job summary of the
// run, and workflow commands that annotate the lines where tests failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/ops/test_views.h"

namespace render {

// A failed test, as the summary and the annotations show it.
struct FailedTest {
  std::string Identifier;
  std::string FirstLines;  // the beginning of its output
  std::string File;        // where it failed, when known
  int64_t Line = 0;
};

// The runner shows a job summary of up to 1 MiB, and 10 error annotations
// of a step.
inline constexpr size_t kMaxJobSummary = 1 << 20;
inline constexpr size_t kMaxAnnotations = 10;

// The first lines of a test's output worth showing: up to 5 lines of up to
// 200 bytes each.
std::string FirstLines(std::string_view output);

// The summary: counts, the campaign and what was recorded, package errors,
// failed tests with their first output lines, flaky tests, and what was not
// recorded and why; always under kMaxJobSummary bytes, a cut list saying
// how many it left out.
std::string JobSummary(const ops::TestRunView& v, const std::vector<FailedTest>& failed);

// "::error file=<file>,line=<n>::<test> failed: <first line>" for each
// failed test with a location, at most kMaxAnnotations of them, then a line
// saying how many more failed.
std::string Annotations(const std::vector<FailedTest>& failed);

}  // namespace render
