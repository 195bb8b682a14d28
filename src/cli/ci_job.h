// The page of a GitHub Actions job that runs utest: a Markdown job summary
// appended to the file GITHUB_STEP_SUMMARY names, and error annotations on
// the lines where tests failed, as workflow commands on standard error.
#pragma once

#include <string>
#include <vector>

#include "cli/ops/test_views.h"
#include "cli/render/ci_summary.h"
#include "ingest/report/report.h"

namespace cli {

struct App;

class ciJob {
 public:
  // What the environment asks for; nothing when off (--no-ci-summary).
  ciJob(const App& app, bool off);

  bool wanted() const { return !summaryPath_.empty() || annotate_; }

  // Keeps what the page shows of the failed results, before they are sent.
  void collect(const std::vector<report::Result>& results, const std::vector<report::Location>& locations);

  // Writes the summary and the annotations. A summary that cannot be
  // written is a warning: the run is recorded all the same.
  void write(App& app, const ops::TestRunView& v) const;

 private:
  std::string summaryPath_;
  bool annotate_ = false;
  std::vector<render::FailedTest> failed_;
};

}  // namespace cli
