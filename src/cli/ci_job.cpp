#include "cli/ci_job.h"

#include "base/fs.h"
#include "base/text.h"
#include "cli/app.h"
#include "ingest/report/output.h"

namespace cli {

ciJob::ciJob(const App& app, bool off) {
  if (off) return;
  summaryPath_ = std::string(base::TrimSpace(app.io.Getenv("GITHUB_STEP_SUMMARY")));
  if (!summaryPath_.empty()) summaryPath_ = base::AbsPath(app.io.Cwd, summaryPath_);
  annotate_ = app.io.Getenv("GITHUB_ACTIONS") == "true";
}

void ciJob::collect(const std::vector<report::Result>& results, const std::vector<report::Location>& locations) {
  if (!wanted()) return;
  // What the summary cannot show is only counted, so a run of many
  // failures keeps no more than the summary's worth of their output.
  size_t kept = 0;
  for (const report::Result& r : results) {
    if (r.Status != report::kFailed) continue;
    render::FailedTest& t = failed_.emplace_back();
    t.Identifier = r.Identifier;
    if (kept < render::kMaxJobSummary) t.FirstLines = render::FirstLines(r.Output);
    kept += t.Identifier.size() + t.FirstLines.size();
    // Go says where a test failed only in its output.
    report::Location at = r.Where != 0 && r.Where <= locations.size() ? locations[r.Where - 1]
                                                                      : report::GoOutputLocation(r.Output);
    t.File = std::move(at.File);
    t.Line = at.Line;
  }
}

void ciJob::write(App& app, const ops::TestRunView& v) const {
  if (!summaryPath_.empty()) {
    if (base::Error e = base::AppendFile(summaryPath_, render::JobSummary(v, failed_), 0644)) {
      (void)app.io.Stderr->Write("ruvelo: warning: no job summary: " + e.Message() + "\n");
    }
  }
  if (annotate_) (void)app.io.Stderr->Write(render::Annotations(failed_));
}

}  // namespace cli
