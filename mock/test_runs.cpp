// Recording a test run in a testing campaign: each reported test is
// mapped to the automatic test case with its test identifier, and its
// result in the campaign (per runtime environment) is updated. A failure
// that newly fails gets a defect: an open one linked to the test case is
// reused, otherwise a new one is reported and linked.
#include <algorithm>
#include <unordered_map>

#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace test_runs_endpoints {
namespace {

// One test of the run: all results reported under its identifier.
struct ReportedTest {
  std::string identifier;
  int64_t reported = 0;
  std::string status;  // failed if any failed, else passed if any passed, else skipped
  std::string output;  // of the first failure
};

// Indexed by identifier, so that a run of many thousand tests (the
// benchmark's) is grouped in one pass.
std::vector<ReportedTest> group(const std::vector<client::TestRunResult>& results) {
  std::vector<ReportedTest> tests;
  std::unordered_map<std::string, size_t> index;
  for (const auto& r : results) {
    auto [at, added] = index.emplace(r.TestIdentifier, tests.size());
    if (added) tests.push_back(ReportedTest{.identifier = r.TestIdentifier});
    ReportedTest* it = &tests[at->second];
    ++it->reported;
    if (r.Status == "failed" && it->status != "failed") {
      it->status = "failed";
      it->output = r.Output;
    } else if (r.Status == "passed" && it->status != "failed") {
      it->status = "passed";
    } else if (it->status.empty()) {
      it->status = r.Status;
    }
  }
  return tests;
}

const client::TestCase* automaticTestCase(const ProductModel& p, std::string_view identifier) {
  for (const auto& t : p.TestCases) {
    if (t.ExecutionMode == "automatic" && t.TestIdentifier == identifier) return &t;
  }
  return nullptr;
}

bool inScope(const ProductModel& p, std::string_view campaignID, std::string_view testCaseID) {
  return std::any_of(p.CampaignTestCases.begin(), p.CampaignTestCases.end(), [&](const CampaignTestCase& s) {
    return s.CampaignID == campaignID && s.TestCaseID == testCaseID;
  });
}

bool runsInEnvironments(const ProductModel& p, std::string_view testCaseID) {
  return std::any_of(p.TestCaseEnvironments.begin(), p.TestCaseEnvironments.end(),
                     [&](const TestCaseEnvironment& e) { return e.TestCaseID == testCaseID; });
}

// An open defect already linked to the test case, or null.
const client::Defect* openDefectOf(const ProductModel& p, std::string_view testCaseID) {
  for (const client::Defect& d : DefectsLinkedTo(p, "test_case", testCaseID)) {
    const client::Status* s = FindByID(p.Statuses, d.StatusID);
    if (s == nullptr || !s->IsClosed) return FindByID(p.Defects, d.ID);
  }
  return nullptr;
}

class Recorder {
 public:
  Recorder(Call& c, const client::TestRun& run, const client::Campaign* campaign, const client::RuntimeEnvironment* env)
      : c_(c), p_(c.p()), run_(run), campaign_(campaign), env_(env) {
    report_.DryRun = run.DryRun;
    report_.Recorded = campaign != nullptr && !run.DryRun;
    if (campaign != nullptr) report_.Campaign = client::NamedRef{campaign->ID, campaign->Name};
    if (env != nullptr) report_.Environment = env->Name;
    for (const char* key : {"updated", "unchanged", "defects_created", "defects_reused"}) report_.Summary[key] = 0;
  }

  client::TestRunReport Run() {
    for (const ReportedTest& test : group(run_.Results)) report_.Results.push_back(outcome(test));
    return report_;
  }

 private:
  client::TestRunOutcome outcome(const ReportedTest& test) {
    client::TestRunOutcome o{.TestIdentifier = test.identifier, .Reported = test.reported, .Status = test.status};
    const client::TestCase* tc = automaticTestCase(p_, test.identifier);
    if (tc != nullptr) o.TestCaseID = tc->ID;
    if (tc == nullptr) {
      o.Outcome = "unknown_test_case";
    } else if (campaign_ == nullptr) {
      o.Outcome = "no_campaign";
    } else if (!inScope(p_, campaign_->ID, tc->ID)) {
      o.Outcome = "not_in_campaign";
    } else if (env_ == nullptr && runsInEnvironments(p_, tc->ID)) {
      o.Outcome = "environment_required";
    } else {
      record(*tc, test, o);
    }
    ++report_.Summary[o.Outcome];
    return o;
  }

  // A test case that runs in no particular environment has one result
  // per campaign, whatever environment the run names.
  void record(const client::TestCase& tc, const ReportedTest& test, client::TestRunOutcome& o) {
    const client::RuntimeEnvironment* env = runsInEnvironments(p_, tc.ID) ? env_ : nullptr;
    const std::string envID = env != nullptr ? env->ID : "";
    auto existing = std::find_if(p_.Results.begin(), p_.Results.end(), [&](const client::CampaignResult& r) {
      return r.CampaignID == campaign_->ID && r.TestCaseID == tc.ID && r.EnvironmentID == envID;
    });
    const bool known = existing != p_.Results.end();
    if (known) o.ResultID = existing->ID;
    o.PreviousStatus = known ? existing->Status : "pending";
    if (known && existing->Status == test.status) {
      o.Outcome = "unchanged";
      return;
    }
    o.Outcome = "updated";
    std::string defectID;
    if (test.status == "failed") defectID = defect(tc, test, o);
    if (run_.DryRun) return;
    if (!known) {
      p_.Results.push_back({.ID = c_.newID(), .CampaignID = campaign_->ID, .TestCaseID = tc.ID});
      existing = std::prev(p_.Results.end());
      o.ResultID = existing->ID;
    }
    existing->TestTitle = tc.Title;
    existing->EnvironmentID = envID;
    existing->EnvironmentName = env != nullptr ? env->Name : "";
    existing->Status = test.status;
    existing->DefectID = defectID;
    existing->ExecutedAt = c_.now;
  }

  // The defect of a new failure; returns its ID (empty in a dry run).
  std::string defect(const client::TestCase& tc, const ReportedTest& test, client::TestRunOutcome& o) {
    if (const client::Defect* open = openDefectOf(p_, tc.ID)) {
      ++report_.Summary["defects_reused"];
      o.DefectID = open->ID;
      o.DefectIdentifier = open->Identifier;
      o.Defect = run_.DryRun ? "would be reused" : "reused";
      return open->ID;
    }
    ++report_.Summary["defects_created"];
    if (run_.DryRun) {
      o.Defect = "would be created";
      return "";
    }
    const int64_t seq = NextSequence(p_, "DF");
    const client::Status* status = DefaultStatus(p_, "defect");
    client::Defect d{.ID = c_.newID(),
                     .ProductID = p_.Product.ID,
                     .Identifier = "DF-" + std::to_string(seq),
                     .SequenceNumber = seq,
                     .Title = "Test fails: " + test.identifier,
                     .Description = test.output.substr(0, 4000),
                     .Criticality = "high",
                     .StatusID = status != nullptr ? status->ID : "",
                     .EnvironmentID = env_ != nullptr ? env_->ID : "",
                     .CreatedAt = c_.now,
                     .UpdatedAt = c_.now};
    p_.Defects.push_back(d);
    StoredDefectLink link;
    link.ID = c_.newID();
    link.TargetType = "test_case";
    link.TargetID = tc.ID;
    link.DefectID = d.ID;
    p_.DefectLinks.push_back(link);
    o.DefectID = d.ID;
    o.DefectIdentifier = d.Identifier;
    o.Defect = "created";
    return d.ID;
  }

  Call& c_;
  ProductModel& p_;
  const client::TestRun& run_;
  const client::Campaign* campaign_;
  const client::RuntimeEnvironment* env_;
  client::TestRunReport report_;
};

// Results go to the named campaign, else to the active one; with no
// campaign nothing is recorded, but the report still says what would map.
base::Result<Reply> ingest(Call& c) {
  auto run = c.decode<client::TestRun>();
  if (!run.ok()) return run.error();
  if (base::Error e = c.require(run->DryRun ? Role::Viewer : Role::Tester, "recording test runs")) return e;
  const ProductModel& p = c.p();
  if (Trimmed(run->Source).empty()) return Invalid("source is required");
  for (size_t i = 0; i < run->Results.size(); ++i) {
    const auto& r = run->Results[i];
    const std::string where = "results[" + std::to_string(i) + "]";
    if (r.TestIdentifier.empty()) return Invalid(where + ": test_identifier is required");
    if (r.Status != "passed" && r.Status != "failed" && r.Status != "skipped") {
      return Invalid(where + ": status must be passed, failed or skipped, not " + base::Quote(r.Status));
    }
  }
  const client::Campaign* campaign = nullptr;
  if (!run->CampaignID.empty()) {
    auto named = Need(FindByID(p.Campaigns, run->CampaignID), "campaign", run->CampaignID);
    if (!named.ok()) return named.error();
    campaign = *named;
  } else {
    auto active = std::find_if(p.Campaigns.begin(), p.Campaigns.end(),
                               [](const client::Campaign& x) { return x.Status == "active"; });
    if (active != p.Campaigns.end()) campaign = &*active;
  }
  const client::RuntimeEnvironment* env = nullptr;
  if (!run->Environment.empty()) {
    std::vector<std::string> known;
    for (const auto& e : p.Environments) {
      if (e.ID == run->Environment || base::EqualFold(e.Name, run->Environment)) env = &e;
      known.push_back(e.Name);
    }
    if (env == nullptr) {
      return Invalid("unknown runtime environment " + base::Quote(run->Environment) +
                     "; known: " + base::Join(known, ", "));
    }
  }
  return Data(Recorder(c, *run, campaign, env).Run());
}

}  // namespace
}  // namespace test_runs_endpoints

void AddTestRunEndpoints(Router& r) {
  using namespace test_runs_endpoints;
  r.Add("POST", "/products/{}/test-runs", ingest);
}

}  // namespace mock
