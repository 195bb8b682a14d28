/*
 * Turns client records into summaries and views by replacing IDs with names. Each Session method
 * that builds them loads the lookup maps it needs, returns the first error it meets, and only then
 * copies fields and looks names up. An ID that its map does not hold is not an error: categories,
 * statuses and environments stay empty, and a user becomes a shortened ID. The storeSummaries
 * overloads pass a list result on to the matching summary method and store what comes back.
 */
#include "cli/ops/session.h"

#include "base/concurrently.h"

namespace ops {
namespace {

// An empty ID and an ID missing from the map both give "", so a caller cannot tell "not linked"
// from "unknown".
std::string nameOf(const NameMap& names, const std::string& id) {
  if (id.empty()) return "";
  const auto it = names.find(id);
  return it == names.end() ? "" : it->second;
}

// Fills a summary's status name and closed flag; an unknown status leaves them empty.
template <typename Summary>
void setStatus(const std::map<std::string, client::Status>& statuses, const std::string& id, Summary& s) {
  // StatusClosed keeps its default of false when the status is unknown, so false alone does not
  // prove an open status.
  if (auto it = statuses.find(id); it != statuses.end()) {
    s.Status = it->second.Name;
    s.StatusClosed = it->second.IsClosed;
  }
}

}  // namespace

// An ID without a username falls back to its first 8 characters: "0123456789ab" gives
// "user:01234567". An empty ID would give a bare "user:", so commentView and assignees test for it
// first.
std::string person(const NameMap& usernames, const std::string& userID) {
  const auto it = usernames.find(userID);
  return it != usernames.end() ? it->second : "user:" + shortID(userID);
}

CommentView commentView(const NameMap& usernames, const client::Comment& c) {
  return {c.UserID.empty() ? "deleted user" : person(usernames, c.UserID), c.CreatedAt, c.Body};
}

// The current name found by ID wins over the name stored in the result. With an ID missing from
// the map and a stored name "staging" the outcome is "staging (deleted)"; without a stored name it
// is empty.
std::string environmentOf(const NameMap& names, const client::CampaignResult& r) {
  if (!r.EnvironmentID.empty()) {
    if (auto it = names.find(r.EnvironmentID); it != names.end()) return it->second;
  }
  return r.EnvironmentName.empty() ? "" : r.EnvironmentName + " (deleted)";
}

std::vector<Ref> documentRefs(const std::vector<client::DocumentRef>& documents) {
  std::vector<Ref> refs;
  for (const auto& d : documents) refs.push_back({d.ID, d.Identifier, d.Title});
  return refs;
}

base::Result<RequirementSummary> Session::requirementSummary(Ctx ctx, const client::Requirement& r) {
  auto statusMap = statuses(ctx);
  if (!statusMap.ok()) return statusMap.error();
  auto categoryMap = categories(ctx);
  if (!categoryMap.ok()) return categoryMap.error();

  RequirementSummary s;
  s.ID = r.ID;
  s.Identifier = r.Identifier;
  s.Kind = r.Kind;
  s.Title = r.Title;
  s.Priority = r.Priority;
  s.Estimation = r.Estimation;
  s.Active = r.IsActive;
  s.Coarse = r.IsCoarse;
  // The first dereference opens the Result, the arrow reaches the map behind it. An unknown
  // category leaves the field empty instead of failing the summary.
  if (auto it = (*categoryMap)->find(r.CategoryID); it != (*categoryMap)->end()) s.Category = it->second.Name;
  setStatus(**statusMap, r.StatusID, s);
  // The loader is passed as a member pointer along with the ID to look up. Its failure fails the
  // whole summary, even though the other fields are already filled.
  auto sprint = nameFor(&Session::sprintNames, ctx, r.SprintID);
  if (!sprint.ok()) return sprint.error();
  s.Sprint = std::move(*sprint);
  return s;
}

base::Result<ConstraintSummary> Session::constraintSummary(Ctx ctx, const client::Constraint& c) {
  auto categoryMap = categories(ctx);
  if (!categoryMap.ok()) return categoryMap.error();
  // The values are positional and must follow the member order of ConstraintSummary. The "" holds
  // the place of Category, which the lookup below fills.
  ConstraintSummary s{c.ID, c.Identifier, c.Title, "", c.ComplianceState, c.Priority};
  if (auto it = (*categoryMap)->find(c.CategoryID); it != (*categoryMap)->end()) s.Category = it->second.Name;
  return s;
}

base::Result<std::vector<DefectSummary>> Session::defectSummaries(Ctx ctx, const std::vector<client::Defect>& list) {
  auto statusMap = statuses(ctx);
  if (!statusMap.ok()) return statusMap.error();
  // Filled at the first defect that has an environment ID and reused for the rest, so a list
  // without environments never loads the names.
  std::optional<NameMap> environmentNamesOnce;
  std::vector<DefectSummary> out;
  out.reserve(list.size());
  for (const auto& d : list) {
    DefectSummary s;
    s.ID = d.ID;
    s.Identifier = d.Identifier;
    s.Title = d.Title;
    s.Criticality = d.Criticality;
    s.Priority = d.Priority;
    s.Active = d.IsActive;
    setStatus(**statusMap, d.StatusID, s);
    if (!d.EnvironmentID.empty()) {
      if (!environmentNamesOnce) {
        auto names = environmentNames(ctx);
        if (!names.ok()) return names.error();
        environmentNamesOnce = std::move(*names);
      }
      s.Environment = nameOf(*environmentNamesOnce, d.EnvironmentID);
    }
    out.push_back(std::move(s));
  }
  return out;
}

base::Result<std::vector<TestCaseSummary>> Session::testCaseSummaries(Ctx ctx,
                                                                      const std::vector<client::TestCase>& list) {
  std::vector<TestCaseSummary> out;
  // Returns before the three name loads, which an empty list has no use for.
  if (list.empty()) return out;
  NameMap componentMap, capabilityMap, pyramidMap;
  // Each task writes its own map, so they share no output. The maps are read only after
  // Concurrently has returned without an error.
  if (base::Error e = base::Concurrently({[&] { return base::Store(componentNames(ctx), componentMap); },
                                          [&] { return base::Store(capabilityNames(ctx), capabilityMap); },
                                          [&] { return base::Store(pyramidNames(ctx), pyramidMap); }})) {
    return e;
  }
  out.reserve(list.size());
  for (const auto& t : list) {
    out.push_back({t.ID, shortID(t.ID), t.Title, t.ExecutionMode, t.TestIdentifier, nameOf(componentMap, t.ComponentID),
                   nameOf(capabilityMap, t.CapabilityID), nameOf(pyramidMap, t.PyramidLevelID)});
  }
  return out;
}

// Takes the list still wrapped in its Result, so a fetch can be handed over unchecked. If the
// fetch failed, out is left untouched.
base::Error Session::storeSummaries(Ctx ctx, const base::Result<std::vector<client::Defect>>& list,
                                    std::vector<DefectSummary>& out) {
  if (!list.ok()) return list.error();
  return base::Store(defectSummaries(ctx, *list), out);
}

base::Error Session::storeSummaries(Ctx ctx, const base::Result<std::vector<client::TestCase>>& list,
                                    std::vector<TestCaseSummary>& out) {
  if (!list.ok()) return list.error();
  return base::Store(testCaseSummaries(ctx, *list), out);
}

base::Result<std::vector<CommentView>> Session::comments(Ctx ctx, std::string_view ownerType,
                                                         std::string_view ownerID) {
  auto list = C.Comments(ctx, ProductID, ownerType, ownerID);
  if (!list.ok()) return list.error();
  auto names = usernames(ctx);
  if (!names.ok()) return names.error();
  std::vector<CommentView> out;
  for (const auto& c : *list) out.push_back(commentView(**names, c));
  return out;
}

base::Result<std::vector<std::string>> Session::assignees(
    Ctx ctx, const std::function<base::Result<std::vector<client::Assignment>>()>& loader) {
  auto list = loader();
  if (!list.ok()) return list.error();
  auto names = usernames(ctx);
  if (!names.ok()) return names.error();
  std::vector<std::string> out;
  // An assignment without a user adds an empty string instead of being dropped, so the output has
  // one entry per assignment, in the same order.
  for (const auto& a : *list) out.push_back(a.UserID.empty() ? "" : person(**names, a.UserID));
  return out;
}

}  // namespace ops
