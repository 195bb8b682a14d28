/*
 * Reads test reports from files or stdin, sends the results to the service as one test run and
 * prints what came of it. Revision and branch come from a flag, else a CI variable, else git. What
 * the view and the CI job need from the parsed results is gathered first, because building the
 * request empties them. The view then goes to the output and to the job summary, and the exit
 * status for failed tests is settled last, so an earlier error takes precedence over it.
 */
#include <array>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

#include "base/process.h"
#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/ci_job.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/ops/session.h"
#include "cli/render/test_runs.h"
#include "cli/reports.h"

namespace cli {
namespace {

// Exit status for a run that counts as failed; it is returned only under --exit-code.
constexpr int kTestsFailed = 4;

// Where build pipelines put the revision and the branch they build, in the
// order they are consulted.
constexpr std::array<std::string_view, 6> kRevisionVariables = {
    "GITHUB_SHA", "CI_COMMIT_SHA", "BUILD_SOURCEVERSION", "BITBUCKET_COMMIT", "CIRCLE_SHA1", "GIT_COMMIT"};
// GITHUB_HEAD_REF comes before GITHUB_REF_NAME because on a pull request the latter names a merge
// ref such as 12/merge, while the former holds the source branch. On other events the former is
// blank and firstEnv moves on.
constexpr std::array<std::string_view, 7> kBranchVariables = {
    "GITHUB_HEAD_REF",  "GITHUB_REF_NAME", "CI_COMMIT_REF_NAME", "BUILD_SOURCEBRANCHNAME",
    "BITBUCKET_BRANCH", "CIRCLE_BRANCH",   "GIT_BRANCH"};

struct utestOptions {
  reportFlags report;
  std::string env, campaign, revision, branch;
  bool dryRun = false, exitCode = false, flakyFails = false, noCISummary = false;
};

// The first variable with a value that is not blank, trimmed.
std::string firstEnv(const App& app, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    const std::string value(base::TrimSpace(app.io.Getenv(name)));
    if (!value.empty()) return value;
  }
  return "";
}

// What git prints in the working directory, trimmed; empty when git is
// missing, fails, or takes longer than a build step should wait.
std::string git(const App& app, std::initializer_list<std::string> args) {
  std::vector<std::string> argv = {"git"};
  argv.insert(argv.end(), args);
  base::Result<std::string> out = base::ProgramOutput(argv, app.io.Cwd, std::chrono::seconds(5));
  return out.ok() ? std::string(base::TrimSpace(*out)) : "";
}

std::string revision(const App& app, const std::string& flag) {
  if (!flag.empty()) return flag;
  std::string value = firstEnv(app, kRevisionVariables);
  return value.empty() ? git(app, {"rev-parse", "HEAD"}) : value;
}

// A detached checkout is on no branch.
std::string branch(const App& app, const std::string& flag) {
  if (!flag.empty()) return flag;
  std::string value = firstEnv(app, kBranchVariables);
  if (!value.empty()) return value;
  // On a detached checkout git prints the word HEAD instead of a branch name, so that answer
  // becomes empty. Only git's answer is checked this way; a flag or variable is passed on whatever
  // it says.
  value = git(app, {"rev-parse", "--abbrev-ref", "HEAD"});
  return value == "HEAD" ? "" : value;
}

// A status other than these three is counted nowhere, so the sum can be lower than the number of
// results.
ops::StatusCounts countStatuses(const std::vector<report::Result>& results) {
  ops::StatusCounts n;
  for (const report::Result& r : results) {
    if (r.Status == report::kPassed) ++n.Passed;
    if (r.Status == report::kFailed) ++n.Failed;
    if (r.Status == report::kSkipped) ++n.Skipped;
  }
  return n;
}

std::vector<ops::FlakyTest> flakyTests(const std::vector<report::Flaky>& flaky) {
  std::vector<ops::FlakyTest> out;
  out.reserve(flaky.size());
  for (const report::Flaky& f : flaky) out.push_back({f.Identifier, f.Failed, f.Attempts});
  return out;
}

// The results as the service takes them; they are moved, not copied, so a
// large run is not held twice.
std::vector<client::TestRunResult> takeResults(std::vector<report::Result>& results) {
  std::vector<client::TestRunResult> out;
  out.reserve(results.size());
  for (report::Result& r : results) {
    out.push_back({std::move(r.Identifier), std::string(r.Status), std::move(r.Output), r.DurationMS});
  }
  // Swapping with an empty temporary frees the old array at once, which clear() need not do. The
  // caller's vector is empty from here on.
  std::vector<report::Result>().swap(results);
  return out;
}

base::Error utest(const base::Context& ctx, App& app, const Args& args, const utestOptions& o) {
  // The session is opened before the reports are read, so a session error returns without
  // consuming stdin.
  auto s = app.session();
  if (!s.ok()) return s.error();
  // Test output stays visible in a pipeline; JSON output stays clean.
  auto run = readReports(ctx, app, args, o.report, app.format != output::Format::json);
  if (!run.ok()) return run.error();

  // Taken while the results are still in place: with 2 failed of 10, Parsed keeps that 2 after
  // takeResults has emptied the vector.
  ops::TestRunView view{.Format = base::Join(run->formats, ","),
                        .Revision = revision(app, o.revision),
                        .Branch = branch(app, o.branch),
                        .Parsed = countStatuses(run->results),
                        .Errors = run->errors,
                        .Flaky = flakyTests(run->flaky),
                        .TestsFailed = run->failed(o.flakyFails)};
  ciJob job(app, o.noCISummary);
  // Must come before takeResults below, which leaves no results to collect.
  job.collect(run->results, run->locations);
  std::string campaignID;
  if (!o.campaign.empty()) {
    auto id = (*s)->CampaignID(ctx, o.campaign);
    if (!id.ok()) return id.error();
    campaignID = *id;
  }
  // A run without results sends no request; the view is still printed, with its Report left at the
  // default.
  if (!run->results.empty()) {
    auto answer = (*s)->C.IngestTestRun(ctx, (*s)->ProductID,
                                        client::TestRun{.Source = run->source(),
                                                        .CampaignID = campaignID,
                                                        .Environment = o.env,
                                                        .Revision = view.Revision,
                                                        .Branch = view.Branch,
                                                        .DryRun = o.dryRun,
                                                        .Results = takeResults(run->results)});
    if (!answer.ok()) return answer.error();
    view.Report = std::move(*answer);
  }
  // The run is recorded although its output went nowhere (a closed pipe):
  // the failure that stopped the copy is the command's.
  if (run->echoFailure) return run->echoFailure;
  if (base::Error e = app.emit(view, [&](base::Writer& w, output::Format) { return render::TestRun(w, view); })) {
    return e;
  }
  job.write(app, view);
  // Reached only once the output has succeeded. With flakyFails set, a test that failed on one
  // attempt and passed on another can also make TestsFailed true.
  if (o.exitCode && view.TestsFailed) return silent(kTestsFailed);
  return base::Error();
}

}  // namespace

Command utestCommand() {
  // Both lambdas hold the shared pointer, so the options outlive this function and the values the
  // flags write are the ones run reads.
  auto o = std::make_shared<utestOptions>();
  return Command{
      .name = "utest",
      .args = "[report files…]",
      .operands = {ValueCompletion::File()},
      .summary = "record automated test results in the active testing campaign (reads stdin without files)",
      .noPager = true,
      .flags =
          [o](FlagSet& fs) {
            o->report.bind(fs, "do not copy stdin to stdout");
            fs.String("env", &o->env, "runtime environment of this run, e.g. linux-amd64");
            fs.String("campaign", &o->campaign, "campaign name or ID (default: the active campaign)");
            fs.String("revision", &o->revision, "VCS revision tested (default: from CI variables or git)");
            fs.String("branch", &o->branch, "VCS branch tested (default: from CI variables or git)");
            fs.Bool("dry-run", &o->dryRun, "show how tests map to test cases without recording anything");
            fs.Bool("exit-code", &o->exitCode, "exit " + std::to_string(kTestsFailed) + " if any test failed");
            fs.Bool("flaky-fails", &o->flakyFails,
                    "with --exit-code, also fail for a test that failed on one attempt and passed on another");
            fs.Bool("no-ci-summary", &o->noCISummary,
                    "write no GitHub Actions job summary ($GITHUB_STEP_SUMMARY) and no error annotations");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) { return utest(ctx, app, args, *o); },
      .details = reportFormatsHelp,
  };
}

}  // namespace cli
