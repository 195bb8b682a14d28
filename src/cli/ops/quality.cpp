#include <algorithm>

#include "base/text.h"
#include "cli/ops/errors.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {
namespace {

bool reachedLimit(size_t count, int64_t limit) { return limit > 0 && count >= static_cast<size_t>(limit); }

}  // namespace

base::Result<std::vector<DefectSummary>> Session::ListDefects(Ctx ctx, const DefectQuery& q) {
  if (!q.Criticality.empty() && !validCriticality(q.Criticality)) {
    return base::New("unknown criticality " + base::Quote(q.Criticality) + " (want critical, high, medium or low)");
  }
  std::string statusID;
  if (!q.Status.empty()) {
    auto id = this->statusID(ctx, "defect", q.Status);
    if (!id.ok()) return id.error();
    statusID = *id;
  }
  auto list = C.Defects(ctx, ProductID);
  if (!list.ok()) return list.error();
  auto summaries = defectSummaries(ctx, *list);
  if (!summaries.ok()) return summaries.error();

  std::vector<DefectSummary> kept;
  for (size_t i = 0; i < list->size(); ++i) {
    const DefectSummary& s = (*summaries)[i];
    if (q.Open && s.StatusClosed) continue;
    if (!q.Criticality.empty() && s.Criticality != q.Criticality) continue;
    if (!statusID.empty() && (*list)[i].StatusID != statusID) continue;
    if (!q.Search.empty() && !base::ContainsFold(s.Title, q.Search)) continue;
    kept.push_back(s);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const DefectSummary& a, const DefectSummary& b) {
    const int ra = rank(a.Criticality), rb = rank(b.Criticality);
    return ra != rb ? ra < rb : a.Priority > b.Priority;
  });
  if (q.Limit > 0 && static_cast<size_t>(q.Limit) < kept.size()) kept.resize(static_cast<size_t>(q.Limit));
  return kept;
}

base::Result<DefectDetail> Session::ShowDefect(Ctx ctx, std::string_view ref) {
  auto found = findDefect(ctx, ref);
  if (!found.ok()) return found.error();
  const client::Defect& defect = *found;
  auto summary = defectSummaries(ctx, {defect});
  if (!summary.ok()) return summary.error();

  DefectDetail d;
  static_cast<DefectSummary&>(d) = std::move(summary->front());
  d.Description = defect.Description;
  auto milestone = nameFor(&Session::milestoneNames, ctx, defect.MilestoneID);
  if (!milestone.ok()) return milestone.error();
  d.Milestone = std::move(*milestone);
  auto sprint = nameFor(&Session::sprintNames, ctx, defect.SprintID);
  if (!sprint.ok()) return sprint.error();
  d.Sprint = std::move(*sprint);
  auto links = C.DefectLinks(ctx, ProductID, defect.ID);
  if (!links.ok()) return links.error();
  for (const auto& link : *links) {
    auto label = linkLabel(ctx, link.TargetType, link.TargetID);
    if (!label.ok()) return label.error();
    d.Links.push_back({link.TargetType, link.TargetID, std::move(*label)});
  }
  auto people = assignees(ctx, [&] { return C.DefectAssignees(ctx, ProductID, defect.ID); });
  if (!people.ok()) return people.error();
  d.Assignees = std::move(*people);
  auto notes = comments(ctx, "defect", defect.ID);
  if (!notes.ok()) return notes.error();
  d.Comments = std::move(*notes);
  return d;
}

base::Result<std::string> Session::linkLabel(Ctx ctx, const std::string& targetType, const std::string& targetID) {
  auto lookup = [&](base::Result<NameMap> names) -> base::Result<std::string> {
    if (!names.ok()) return names.error();
    const auto it = names->find(targetID);
    return it == names->end() ? std::string() : it->second;
  };
  if (targetType == "component") return lookup(componentNames(ctx));
  if (targetType == "capability") return lookup(capabilityNames(ctx));
  if (targetType == "test_case") {
    auto t = C.TestCase(ctx, ProductID, targetID);
    if (!t.ok()) return client::IsNotFound(t.error()) ? base::Result<std::string>("(deleted)") : t.error();
    return t->Title;
  }
  if (targetType == "requirement") {
    auto r = C.Requirement(ctx, ProductID, targetID);
    if (!r.ok()) return client::IsNotFound(r.error()) ? base::Result<std::string>("(deleted)") : r.error();
    return std::string(base::TrimSpace(r->Identifier + " " + r->Title));
  }
  return std::string();
}

NameMap Session::defectIdentifiers(Ctx ctx) {
  NameMap ids;
  auto list = C.Defects(ctx, ProductID);
  if (!list.ok()) return ids;
  for (const auto& d : *list) ids[d.ID] = d.Identifier;
  return ids;
}

base::Result<std::vector<TestCaseSummary>> Session::ListTestCases(Ctx ctx, const TestCaseQuery& q) {
  if (!q.Mode.empty() && q.Mode != "manual" && q.Mode != "automatic") {
    return base::New("unknown execution mode " + base::Quote(q.Mode) + " (want manual or automatic)");
  }
  std::string componentID, capabilityID;
  if (!q.Component.empty()) {
    auto list = components(ctx);
    if (!list.ok()) return list.error();
    auto c = match<client::Component>(
        "component", q.Component, **list, [](const auto& c) { return c.ID; }, [](const auto& c) { return c.Name; },
        [&](const client::Component& c) { return base::EqualFold(c.Name, q.Component); });
    if (!c.ok()) return c.error();
    componentID = c->ID;
  }
  if (!q.Capability.empty()) {
    auto c = findCapability(ctx, q.Capability);
    if (!c.ok()) return c.error();
    capabilityID = c->ID;
  }
  auto all = C.TestCases(ctx, ProductID, "");
  if (!all.ok()) return all.error();
  std::vector<client::TestCase> kept;
  for (const auto& t : *all) {
    if (!q.Mode.empty() && t.ExecutionMode != q.Mode) continue;
    if (!componentID.empty() && t.ComponentID != componentID) continue;
    if (!capabilityID.empty() && t.CapabilityID != capabilityID) continue;
    if (!q.Search.empty() && !base::ContainsFold(t.Title, q.Search) && !base::ContainsFold(t.TestIdentifier, q.Search)) {
      continue;
    }
    kept.push_back(t);
    if (reachedLimit(kept.size(), q.Limit)) break;
  }
  return testCaseSummaries(ctx, kept);
}

base::Result<TestCaseDetail> Session::ShowTestCase(Ctx ctx, std::string_view ref) {
  auto found = findTestCase(ctx, ref);
  if (!found.ok()) return found.error();
  const client::TestCase& test = *found;
  auto summary = testCaseSummaries(ctx, {test});
  if (!summary.ok()) return summary.error();

  TestCaseDetail d;
  static_cast<TestCaseSummary&>(d) = std::move(summary->front());
  d.Description = test.Description;
  // The list of test cases carries no documents; the single record does.
  // Documents are a decoration here, so a failure leaves them out.
  if (auto full = C.TestCase(ctx, ProductID, test.ID); full.ok()) d.Documents = documentRefs(full->Documents);

  auto covered = C.TestCaseRequirements(ctx, ProductID, test.ID);
  if (!covered.ok()) return covered.error();
  for (const auto& link : *covered) {
    CoverageRef cover;
    cover.ID = link.RequirementID;
    cover.LinkType = link.LinkType;
    auto r = C.Requirement(ctx, ProductID, link.RequirementID);
    if (r.ok()) {
      cover.Identifier = r->Identifier;
      cover.Title = r->Title;
    } else if (!client::IsNotFound(r.error())) {
      return r.error();
    }
    d.Requirements.push_back(std::move(cover));
  }

  auto envNames = environmentNames(ctx);
  if (!envNames.ok()) return envNames.error();
  auto envs = C.TestCaseEnvironments(ctx, ProductID, test.ID);
  if (!envs.ok()) return envs.error();
  for (const auto& id : *envs) {
    const auto it = envNames->find(id);
    d.Environments.push_back(it == envNames->end() ? "" : it->second);
  }

  auto results = C.TestCaseResults(ctx, ProductID, test.ID);
  if (!results.ok()) return results.error();
  auto campaignList = campaigns(ctx);
  if (!campaignList.ok()) return campaignList.error();
  std::map<std::string, const client::Campaign*> campaignByID;
  for (const auto& c : **campaignList) campaignByID[c.ID] = &c;
  const NameMap defectIDs = defectIdentifiers(ctx);
  for (const auto& r : *results) {
    ResultView v;
    if (auto it = campaignByID.find(r.CampaignID); it != campaignByID.end()) {
      v.Campaign = it->second->Name;
      v.CampaignStatus = it->second->Status;
    }
    v.Environment = environmentOf(*envNames, r);
    v.Status = r.Status;
    v.DefectID = r.DefectID;
    if (auto it = defectIDs.find(r.DefectID); it != defectIDs.end()) v.Defect = it->second;
    v.ExecutedAt = r.ExecutedAt;
    d.Results.push_back(std::move(v));
  }

  auto defects = C.TestCaseDefects(ctx, ProductID, test.ID);
  if (!defects.ok()) return defects.error();
  auto defectList = defectSummaries(ctx, *defects);
  if (!defectList.ok()) return defectList.error();
  d.Defects = std::move(*defectList);
  auto notes = comments(ctx, "test_case", test.ID);
  if (!notes.ok()) return notes.error();
  d.Comments = std::move(*notes);
  return d;
}

}  // namespace ops
