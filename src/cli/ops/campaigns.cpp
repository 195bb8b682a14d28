/*
 * Lists the testing campaigns and reports how one of them stands. CampaignStatus first picks a
 * campaign, by reference or the active one, then loads its progress, results and environment names
 * at once, and last loads test cases and defect identifiers if a result calls for them. Loads that
 * run at once write to separate variables, and the view is put together after they have finished.
 * ListCampaigns and CampaignStatus both rely on activeCampaign, so the campaign marked in the list
 * is the one reported when no reference is given.
 */
#include <algorithm>

#include "base/concurrently.h"
#include "base/text.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"

namespace ops {
namespace {

// CampaignStatus asks this twice, to decide what to load and which results to show; both must use
// the same test, or shown results would lack their identifiers.
bool needsAttention(const std::string& status) {
  return status == "failed" || status == "blocked" || status == "retest";
}

}  // namespace

// The pointer leads into list, so it is valid only while that vector lives unchanged; null means
// that no campaign is active.
const client::Campaign* activeCampaign(const std::vector<client::Campaign>& list) {
  const auto it = std::find_if(list.begin(), list.end(), [](const client::Campaign& c) { return c.Status == "active"; });
  return it == list.end() ? nullptr : &*it;
}

// Attention stays empty here; CampaignStatus fills it. Total is the sum of the counts: 7, 2 and 1
// give 10.
base::Result<CampaignView> Session::campaignView(Ctx ctx, const client::Campaign& c) {
  auto progress = C.CampaignProgress(ctx, ProductID, c.ID);
  if (!progress.ok()) return progress.error();
  CampaignView v{c.ID, c.Name, c.Status, c.StartsAt, c.EndsAt, progress->Verdict};
  v.Counts = std::move(progress->Counts);
  for (const auto& [status, count] : v.Counts) v.Total += count;
  return v;
}

base::Result<std::vector<CampaignSummary>> Session::ListCampaigns(Ctx ctx) {
  auto list = campaigns(ctx);
  if (!list.ok()) return list.error();
  const client::Campaign* active = activeCampaign(**list);
  std::vector<CampaignSummary> out;
  out.reserve((*list)->size());
  for (const client::Campaign& c : **list) {
    // Compares addresses, so c must be a reference into the same list; a copy would never match.
    // Of two campaigns with status "active", only the first is marked.
    out.push_back({c.ID, c.Name, c.Status, &c == active, c.StartsAt, c.EndsAt});
  }
  return out;
}

base::Result<client::Campaign> Session::findCampaign(Ctx ctx, std::string_view ref) {
  auto list = campaigns(ctx);
  if (!list.ok()) return list.error();
  const std::string trimmed(base::TrimSpace(ref));
  auto found = match<client::Campaign>(
      "campaign", ref, **list, [](const auto& c) { return c.ID; }, [](const auto& c) { return c.Name; },
      [&](const client::Campaign& c) { return base::EqualFold(c.Name, trimmed); });
  // Only a not-found error is replaced, by one that carries the names of all campaigns; a match or
  // any other error goes back unchanged.
  if (found.ok() || found.error().As<NotFoundError>() == nullptr) return found;
  std::vector<std::string> names;
  for (const client::Campaign& c : **list) names.push_back(c.Name);
  return base::Make<NotFoundError>("campaign", trimmed, std::move(names));
}

base::Result<CampaignStatusView> Session::CampaignStatus(Ctx ctx, std::string_view ref) {
  // The environments, which name the results, go out with the campaigns.
  client::Campaign campaign;
  bool noneActive = false;
  if (base::Error e = alongside(ctx,
                                {[&] {
                                  if (!ref.empty()) return base::Store(findCampaign(ctx, ref), campaign);
                                  auto list = campaigns(ctx);
                                  if (!list.ok()) return list.error();
                                  const client::Campaign* active = activeCampaign(**list);
                                  noneActive = active == nullptr;
                                  // Copied, so that campaign does not depend on the list staying
                                  // alive after this lambda.
                                  if (active != nullptr) campaign = *active;
                                  return base::Error();
                                }},
                                {Lookup::Environments})) {
    return e;
  }
  // Having no active campaign is an answer, not an error. It must be given before the loads below,
  // which would otherwise ask for a campaign with an empty ID.
  if (noneActive) return CampaignStatusView{std::nullopt, "no testing campaign is active"};

  std::optional<CampaignView> view;
  std::vector<client::CampaignResult> results;
  NameMap envNames;
  if (base::Error e = base::Concurrently({
          [&] { return base::Store(campaignView(ctx, campaign), view); },
          [&] { return base::Store(C.CampaignResults(ctx, ProductID, campaign.ID), results); },
          [&] { return base::Store(environmentNames(ctx), envNames); },
      })) {
    return e;
  }

  // Test cases and defect identifiers are needed only for results that
  // need attention, and then loaded once, both at once.
  bool needTests = false, needDefects = false;
  for (const auto& r : results) {
    if (!needsAttention(r.Status)) continue;
    needTests = true;
    // A failed result without a defect asks for the test cases only; a passed one with a defect
    // asks for nothing.
    needDefects = needDefects || !r.DefectID.empty();
  }
  std::map<std::string, std::string> testIdentifiers;
  NameMap defectIDs;
  if (base::Error e = base::Concurrently({
          [&] {
            if (!needTests) return base::Error();
            auto tests = C.TestCases(ctx, ProductID, "");
            if (!tests.ok()) return tests.error();
            for (const auto& t : *tests) testIdentifiers[t.ID] = t.TestIdentifier;
            return base::Error();
          },
          [&] {
            // The defect identifiers come as a plain map, with no error to pass on. If one is
            // missing, Defect stays empty and the result still shows its DefectID.
            if (needDefects) defectIDs = defectIdentifiers(ctx);
            return base::Error();
          },
      })) {
    return e;
  }
  for (const auto& r : results) {
    if (!needsAttention(r.Status)) continue;
    ResultView v;
    v.Campaign = campaign.Name;
    v.CampaignStatus = campaign.Status;
    // A result with no test case ID keeps its recorded title, marked as deleted: "Login" becomes
    // "Login (deleted)".
    v.TestCase = Ref{r.TestCaseID, "", r.TestCaseID.empty() ? r.TestTitle + " (deleted)" : r.TestTitle};
    if (auto it = testIdentifiers.find(r.TestCaseID); it != testIdentifiers.end()) v.TestIdentifier = it->second;
    v.Environment = environmentOf(envNames, r);
    v.Status = r.Status;
    v.DefectID = r.DefectID;
    if (auto it = defectIDs.find(r.DefectID); it != defectIDs.end()) v.Defect = it->second;
    v.ExecutedAt = r.ExecutedAt;
    view->Attention.push_back(std::move(v));
  }
  return CampaignStatusView{std::move(*view), ""};
}

}  // namespace ops
