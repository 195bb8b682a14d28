// Views of automated test results: a test run recorded in a campaign, and
// the inputs and results of syncing and linking test cases.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/ops/summaries.h"
#include "client/write_records.h"

namespace ops {

// How many parsed results have each status.
struct StatusCounts {
  int64_t Failed = 0, Passed = 0, Skipped = 0;

  static constexpr auto Fields() {
    return json::fields(field("failed", &StatusCounts::Failed), field("passed", &StatusCounts::Passed),
                        field("skipped", &StatusCounts::Skipped));
  }
};

// A test that ran more than once in the run and failed only some times.
struct FlakyTest {
  std::string TestIdentifier;
  int64_t FailedAttempts = 0, Attempts = 0;

  static constexpr auto Fields() {
    return json::fields(field("test_identifier", &FlakyTest::TestIdentifier),
                        field("failed_attempts", &FlakyTest::FailedAttempts),
                        field("attempts", &FlakyTest::Attempts));
  }
};

// What utest read, sent and got back.
struct TestRunView {
  std::string Format;  // the format of each input, joined with ","
  std::string Revision;
  std::string Branch;
  StatusCounts Parsed;
  std::vector<std::string> Errors;
  std::vector<FlakyTest> Flaky;
  std::optional<client::TestRunReport> Report;  // none when nothing was sent
  bool TestsFailed = false;

  static constexpr auto Fields() {
    return json::fields(field("format", &TestRunView::Format), field("revision", &TestRunView::Revision, omitempty),
                        field("branch", &TestRunView::Branch, omitempty), field("parsed", &TestRunView::Parsed),
                        field("errors", &TestRunView::Errors), field("flaky", &TestRunView::Flaky, omitempty),
                        field("report", &TestRunView::Report),
                        field("tests_failed", &TestRunView::TestsFailed));
  }
};

// Test cases to create for the tests of a run: the identifiers given, or
// those of a report's results.
struct TestSync {
  std::vector<std::string> Identifiers;
  std::string Report;
  std::string IdentifierStyle;
  std::string Capability, Component, PyramidLevel, Requirement;
  bool DryRun = false;

  static constexpr auto Fields() {
    return json::fields(
        field("test_identifiers", &TestSync::Identifiers, omitempty,
              "test identifiers from a test run, e.g. example.com/app.TestAdd; give these or report"),
        field("report", &TestSync::Report, omitempty,
              "a test report to read the identifiers from: go test -json or -v output, or JUnit XML"),
        field("identifier_style", &TestSync::IdentifierStyle, omitempty,
              "package (default: pkg/path.TestName) or name (TestName); must match how the CI uploads results"),
        field("capability", &TestSync::Capability, omitempty,
              "capability (name or ID) to file the new test cases under"),
        field("component", &TestSync::Component, omitempty, "component (name or ID) to file the new test cases under"),
        field("pyramid_level", &TestSync::PyramidLevel, omitempty,
              "pyramid level (name or ID) of the new test cases, e.g. unit"),
        field("requirement", &TestSync::Requirement, omitempty, "requirement the new test cases verify, e.g. FR-12"),
        field("dry_run", &TestSync::DryRun, omitempty, "only list the test cases that would be created"));
  }
};

struct SyncResult {
  bool DryRun = false;
  std::vector<TestCaseSummary> Created;  // in creation order
  int64_t Existing = 0;  // distinct top-level tests of the run that had a test case

  static constexpr auto Fields() {
    return json::fields(field("dry_run", &SyncResult::DryRun), field("created", &SyncResult::Created),
                        field("existing", &SyncResult::Existing));
  }
};

// A link of a test case to change; Unlink is set by the caller.
struct TestCaseLinks {
  std::string TestCase, Requirement, Capability, Component;
  bool Unlink = false;

  static constexpr auto Fields() {
    return json::fields(
        field("test_case", &TestCaseLinks::TestCase, "the test case: test identifier, short ID or ID"),
        field("requirement", &TestCaseLinks::Requirement, omitempty, "requirement the test case verifies, e.g. FR-12"),
        field("capability", &TestCaseLinks::Capability, omitempty,
              "capability (name or ID) the test case belongs to; replaces its current one"),
        field("component", &TestCaseLinks::Component, omitempty,
              "component (name or ID) the test case belongs to; replaces its current one"));
  }
};

}  // namespace ops
