// Views of automated test results: a test run recorded in a campaign, and
// the inputs and results of syncing and linking test cases.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cli/ops/summaries.h"
#include "client/write_records.h"

namespace ops {

// How many parsed results have each status.
struct StatusCounts {
  int64_t Failed = 0, Passed = 0, Skipped = 0;

  static constexpr auto Fields() {
    return std::tuple{field("failed", &StatusCounts::Failed), field("passed", &StatusCounts::Passed),
                      field("skipped", &StatusCounts::Skipped)};
  }
};

// What utest read, sent and got back.
struct TestRunView {
  std::string Format;  // the format of each input, joined with ","
  std::string Revision;
  std::string Branch;
  StatusCounts Parsed;
  std::vector<std::string> Errors;
  std::optional<client::TestRunReport> Report;  // none when nothing was sent
  bool TestsFailed = false;

  static constexpr auto Fields() {
    return std::tuple{field("format", &TestRunView::Format),
                      field("revision", &TestRunView::Revision, omitempty),
                      field("branch", &TestRunView::Branch, omitempty),
                      field("parsed", &TestRunView::Parsed),
                      field("errors", &TestRunView::Errors),
                      field("report", &TestRunView::Report),
                      field("tests_failed", &TestRunView::TestsFailed)};
  }
};

}  // namespace ops
