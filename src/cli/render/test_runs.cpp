/*
 * Builds the messages shown after a test run and after a sync, each collected in a string before
 * it is written. TestRun starts with the parsed counts, errors and flaky tests, then chooses one
 * ending from the report: nothing to upload, a dry run, a recorded run or no active campaign. A
 * dry run needs a second write, for the table that dryRunTable sends through output::Align. Test
 * identifiers and statuses pass through EscapeControls, or through oneLine in the table, so
 * control characters in them are not sent raw.
 */
#include "cli/render/test_runs.h"

#include <map>
#include <unordered_map>

#include "base/text.h"
#include "cli/output/aligner.h"
#include "cli/render/table.h"
#include "cli/render/test_run_texts.h"

namespace render {
namespace {

using base::EscapeControls;
using client::TestRunOutcome;
using client::TestRunReport;

constexpr std::string_view kArrow = " \u2192 ";

// Without a newline, find returns npos and substr takes the whole text.
std::string firstLine(std::string_view text) { return std::string(text.substr(0, text.find('\n'))); }

std::string padRight(std::string text, size_t width) {
  // Counts code points rather than bytes, so text beyond ASCII is not padded too little. Longer
  // text comes back unchanged.
  const size_t size = base::CodePoints(text);
  if (size < width) text.append(width - size, ' ');
  return text;
}

// Failed tests that were not recorded are named one by one; the others are only counted by reason.
// The ordered map makes the reasons come out alphabetically, whatever the order of the results.
void writeUnmatched(std::string& out, const TestRunReport& r) {
  std::map<std::string, int64_t> counted;
  for (const TestRunOutcome& o : r.Results) {
    const std::string_view reason = unrecordedReason(o.Outcome);
    // An empty reason means the outcome is not one the user can act on, so the test is left out
    // here.
    if (reason.empty()) continue;
    if (o.Status == "failed") {
      out += "  FAILED  " + EscapeControls(o.TestIdentifier) + " (not recorded: " + std::string(reason) + ")\n";
    } else {
      ++counted[std::string(reason)];
    }
  }
  for (const auto& [reason, n] : counted) {
    out += "ruvelo: " + std::to_string(n) + " other tests not recorded: " + reason + "\n";
  }
  // The hint follows the counted tests only; failed ones have already been named above.
  if (!counted.empty()) {
    out += "ruvelo: `ruvelo utest --dry-run` lists them; `ruvelo test sync` creates missing test cases\n";
  }
}

void writeRecorded(std::string& out, const TestRunReport& r) {
  out += "ruvelo: recorded in " + campaignLabel(r) + ": " + std::to_string(counter(r, "updated")) + " updated, " +
         std::to_string(counter(r, "unchanged")) + " unchanged";
  const int64_t created = counter(r, "defects_created");
  const int64_t reused = counter(r, "defects_reused");
  // The defects part is left out when both counters are 0 or missing from the summary.
  if (created + reused > 0) {
    out += ", defects: " + std::to_string(created) + " created, " + std::to_string(reused) + " reused";
  }
  out += "\n";
  for (const TestRunOutcome& o : r.Results) {
    // Unchanged tests appear only as a number in the line above.
    if (o.Outcome != "updated") continue;
    // Escaping comes before padding, so the width counts what is shown. "FAILED" has six
    // characters and gets one blank to reach 7, then the separating one.
    out += "  " + padRight(EscapeControls(base::ToUpper(o.Status)), 7) + " " + EscapeControls(o.TestIdentifier) +
           " (" + EscapeControls(o.PreviousStatus) + std::string(kArrow) + EscapeControls(o.Status) + ")";
    if (!o.Defect.empty()) {
      // Without an identifier the first eight characters of the ID stand in; substr returns a
      // shorter ID whole.
      const std::string defect = o.DefectIdentifier.empty() ? o.DefectID.substr(0, 8) : o.DefectIdentifier;
      out += ", defect " + EscapeControls(defect + " " + o.Defect);
    }
    out += "\n";
  }
  writeUnmatched(out, r);
}

// The heading of a dry run; its table follows (dryRunTable).
void writeDryRun(std::string& out, const TestRunReport& r) {
  if (r.Campaign) {
    out += "ruvelo: dry run against " + campaignLabel(r) + " \u2014 nothing recorded\n";
  } else {
    out += "ruvelo: dry run \u2014 no active campaign, nothing would be recorded\n";
  }
}

// The table of a dry run, written as its lines are laid out: with
// thousands of tests it is most of the output.
base::Error dryRunTable(base::Writer& w, const TestRunReport& r, const std::vector<ops::FlakyTest>& flaky) {
  // The keys are views into flaky, which must outlive the map. If a test appears twice, emplace
  // keeps the first entry.
  std::unordered_map<std::string_view, const ops::FlakyTest*> flakyByTest;
  for (const ops::FlakyTest& f : flaky) flakyByTest.emplace(f.TestIdentifier, &f);
  std::string rows = "TEST\tSTATUS\tTEST CASE\tEFFECT\n";
  for (const TestRunOutcome& o : r.Results) {
    // An updated test shows its change, as in "passed → failed"; any other shows the outcome as
    // the service named it.
    std::string effect = o.Outcome == "updated" ? o.PreviousStatus + std::string(kArrow) + o.Status : o.Outcome;
    if (!o.Defect.empty()) effect += ", defect " + o.Defect;
    if (const auto f = flakyByTest.find(o.TestIdentifier); f != flakyByTest.end()) {
      effect += ", flaky: " + attemptsText(*f->second);
    }
    const std::string testCase = o.TestCaseID.empty() ? "-" : o.TestCaseID.substr(0, 8);
    // These cells use oneLine rather than EscapeControls because a tab or newline left in a value
    // would have to be kept apart from the column and row separators.
    rows += oneLine(o.TestIdentifier) + "\t" + oneLine(o.Status) + "\t" + oneLine(testCase) + "\t" + oneLine(effect) +
            "\n";
  }
  return output::Align(w, rows);
}

}  // namespace

// Returns views of string literals, so the result stays valid without an owner. writeUnmatched
// relies on the empty result to pass over other outcomes.
std::string_view unrecordedReason(std::string_view outcome) {
  if (outcome == "unknown_test_case") return "no automatic test case";
  if (outcome == "not_in_campaign") return "not in the campaign";
  if (outcome == "environment_required") return "needs --env";
  return {};
}

int64_t counter(const TestRunReport& r, const std::string& name) {
  // Uses find because the report is const and operator[] would insert a missing name.
  const auto it = r.Summary.find(name);
  return it == r.Summary.end() ? 0 : it->second;
}

std::string campaignLabel(const TestRunReport& r) {
  std::string label = "campaign";
  // The name is quoted and added only when the report has a campaign; the environment is added
  // independently of it.
  if (r.Campaign) label += " " + base::Quote(r.Campaign->Name);
  if (!r.Environment.empty()) label += " [" + EscapeControls(r.Environment) + "]";
  return label;
}

std::string attemptsText(const ops::FlakyTest& f) {
  return "failed " + std::to_string(f.FailedAttempts) + " of " + std::to_string(f.Attempts) + " attempts";
}

base::Error TestRun(base::Writer& w, const ops::TestRunView& v) {
  const ops::StatusCounts& n = v.Parsed;
  // The total is the sum of the three counts: 3 passed, 1 failed and 2 skipped give 6 tests
  // parsed.
  std::string out = "\nruvelo: " + std::to_string(n.Passed + n.Failed + n.Skipped) + " tests parsed (" +
                    std::to_string(n.Passed) + " passed, " + std::to_string(n.Failed) + " failed, " +
                    std::to_string(n.Skipped) + " skipped)";
  // Only the first line of each error is shown, so a long message cannot push the summary apart.
  for (const std::string& e : v.Errors) out += "\n  error: " + EscapeControls(firstLine(e));
  out += "\n";
  for (const ops::FlakyTest& f : v.Flaky) {
    out += "  FLAKY  " + EscapeControls(f.TestIdentifier) + " (" + attemptsText(f) + ")\n";
  }
  // The order matters: the report must exist before it is read, and a dry run is told apart before
  // Recorded is looked at.
  if (!v.Report) {
    out += "ruvelo: nothing to upload\n";
  } else if (v.Report->DryRun) {
    writeDryRun(out, *v.Report);
  } else if (v.Report->Recorded) {
    writeRecorded(out, *v.Report);
  } else {
    out += "ruvelo: no active campaign \u2014 results not recorded\n";
    // Even with nothing recorded, failed tests with a known reason are still named.
    writeUnmatched(out, *v.Report);
  }
  // The heading must be written before the table. If this write fails, the error is returned and
  // the table is not attempted.
  if (base::Error e = w.Write(out)) return e;
  return v.Report && v.Report->DryRun ? dryRunTable(w, *v.Report, v.Flaky) : base::Error();
}

base::Error Sync(base::Writer& w, const ops::SyncResult& r) {
  std::string out = std::to_string(r.Created.size()) + " test cases " + (r.DryRun ? "would create" : "created") + ", " +
                    std::to_string(r.Existing) + " already existed\n";
  for (const ops::TestCaseSummary& t : r.Created) {
    out += "  " + EscapeControls(t.TestIdentifier) + "  " + EscapeControls(t.Title) + "\n";
  }
  // The note about campaigns applies only to test cases that now exist, so a dry run or an empty
  // result leaves it out.
  if (!r.DryRun && !r.Created.empty()) {
    out += "New test cases join campaigns created from now on; an active campaign keeps its scope.\n";
  }
  return w.Write(out);
}

base::Error SyncSummary(base::Writer& w, const ops::SyncResult& r) {
  std::string out = std::to_string(r.Created.size()) + " test cases " + (r.DryRun ? "would be created" : "created") +
                    ", " + std::to_string(r.Existing) + " already existed.\n";
  for (const ops::TestCaseSummary& t : r.Created) {
    // Each test case becomes a Markdown list item with its identifier as code; unlike Sync, no
    // note about campaigns follows.
    out += "- `" + EscapeControls(t.TestIdentifier) + "` " + EscapeControls(t.Title) + "\n";
  }
  return w.Write(out);
}

}  // namespace render
