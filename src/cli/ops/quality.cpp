/*
 * Implements the session's list and show operations for defects and test cases. The list methods
 * fetch the whole list alongside resolving filter names to IDs, then filter in memory. The show
 * methods resolve one reference first, since the other requests need its ID, and then gather the
 * parts of the view as concurrent tasks that each write to a place of their own. Most failures end
 * the call, but some extra details, such as documents and defect identifiers, are left blank
 * instead.
 */
#include <algorithm>

#include "base/concurrently.h"
#include "base/text.h"
#include "cli/ops/errors.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {

// Filters the fetched defects, sorts what is left and only then applies the limit. Summaries are
// built for the whole list, because the filters and the sort read them.
base::Result<std::vector<DefectSummary>> Session::ListDefects(Ctx ctx, const DefectQuery& q) {
  // Refused before any request goes out; otherwise a misspelt value would match no defect and look
  // like an empty list.
  if (!q.Criticality.empty() && !validCriticality(q.Criticality)) {
    return base::New("unknown criticality " + base::Quote(q.Criticality) + " (want critical, high, medium or low)");
  }
  // The status filter applies to the list here, so the list need not wait for it.
  std::string statusID;
  // Keeps the list together with its own error. The task that fills it reports success either way,
  // so a failed list request is noticed only by the check after alongside, which must stay.
  std::optional<base::Result<std::vector<client::Defect>>> fetched;
  base::Error e = alongside(ctx,
                            {[&] {
                               // Without a status filter statusID stays empty, which switches off
                               // the comparison in the loop below.
                               if (q.Status.empty()) return base::Error();
                               return base::Store(this->statusID(ctx, "defect", q.Status), statusID);
                             },
                             [&] {
                               fetched = C.Defects(ctx, ProductID);
                               return base::Error();
                             }},
                            {Lookup::Statuses, Lookup::Environments});
  if (e) return e;
  auto& list = *fetched;
  if (!list.ok()) return list.error();
  auto summaries = defectSummaries(ctx, *list);
  if (!summaries.ok()) return summaries.error();

  std::vector<DefectSummary> kept;
  // Index i must mean the same defect in both lists: the status ID is read from the fetched
  // record, the other values from its summary. defectSummaries therefore has to keep order and
  // length.
  for (size_t i = 0; i < list->size(); ++i) {
    const DefectSummary& s = (*summaries)[i];
    if (q.Open && s.StatusClosed) continue;
    if (!q.Criticality.empty() && s.Criticality != q.Criticality) continue;
    if (!statusID.empty() && (*list)[i].StatusID != statusID) continue;
    if (!q.Search.empty() && !base::ContainsFold(s.Title, q.Search)) continue;
    kept.push_back(s);
  }
  // Sorts by criticality, then by higher Priority. A critical defect of priority 1 comes before a
  // high one of priority 9, as rank 0 beats rank 1. Ties keep the order of the fetched list
  // because the sort is stable.
  std::stable_sort(kept.begin(), kept.end(), [](const DefectSummary& a, const DefectSummary& b) {
    const int ra = rank(a.Criticality), rb = rank(b.Criticality);
    return ra != rb ? ra < rb : a.Priority > b.Priority;
  });
  // Cutting after the sort makes a limit of 2 keep the two top-ranked defects rather than the
  // first two fetched. Zero or a negative limit keeps all.
  if (q.Limit > 0 && static_cast<size_t>(q.Limit) < kept.size()) kept.resize(static_cast<size_t>(q.Limit));
  return kept;
}

// Resolves the reference to a defect, then fills the view from six tasks. Each writes a different
// field, or the separate summary list, so a new task must not share a target with another.
base::Result<DefectDetail> Session::ShowDefect(Ctx ctx, std::string_view ref) {
  auto found = fetchAlongside<client::Defect>(
      ctx, [&] { return findDefect(ctx, ref); },
      kDefectViewLookups);
  if (!found.ok()) return found.error();
  const client::Defect& defect = *found;
  DefectDetail d;
  std::vector<DefectSummary> summary;
  base::Error e = base::Concurrently({
      [&] { return base::Store(defectSummaries(ctx, {defect}), summary); },
      [&] { return base::Store(nameFor(&Session::milestoneNames, ctx, defect.MilestoneID), d.Milestone); },
      [&] { return base::Store(nameFor(&Session::sprintNames, ctx, defect.SprintID), d.Sprint); },
      [&] {
        auto links = C.DefectLinks(ctx, ProductID, defect.ID);
        if (!links.ok()) return links.error();
        // Sized before the label tasks are built, so that each can fill its own element; appending
        // from the tasks would move elements that others are writing.
        d.Links.resize(links->size());
        std::vector<std::function<base::Error()>> labels;
        for (size_t i = 0; i < links->size(); ++i) {
          // i is copied because the task runs after the loop has moved on; a reference would no
          // longer name this link.
          labels.push_back([&, i] {
            const client::DefectLink& link = (*links)[i];
            d.Links[i] = {link.TargetType, link.TargetID, ""};
            return base::Store(linkLabel(ctx, link.TargetType, link.TargetID), d.Links[i].Label);
          });
        }
        return base::Concurrently(std::move(labels));
      },
      [&] {
        return base::Store(assignees(ctx, [&] { return C.DefectAssignees(ctx, ProductID, defect.ID); }), d.Assignees);
      },
      [&] { return base::Store(comments(ctx, "defect", defect.ID), d.Comments); },
  });
  if (e) return e;
  // Assigns only the base part, so the fields the tasks filled stay as they are. One defect went
  // in, hence front() is its summary.
  static_cast<DefectSummary&>(d) = std::move(summary.front());
  d.Description = defect.Description;
  return d;
}

// Finds the text shown for a link by its target type. Components and capabilities come from name
// maps, where a missing ID gives an empty label. Test cases and requirements are fetched one by
// one, where a not-found answer gives "(deleted)" and other errors are returned. A type not
// handled here also gives an empty label.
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
    // Trimming removes the leading space left by an empty identifier: "" and "Login" would
    // otherwise give " Login".
    return std::string(base::TrimSpace(r->Identifier + " " + r->Title));
  }
  return std::string();
}

// Maps defect IDs to identifiers. A failed request gives an empty map instead of an error, so
// callers can't tell it from a product without defects.
NameMap Session::defectIdentifiers(Ctx ctx) {
  NameMap ids;
  auto list = C.Defects(ctx, ProductID);
  if (!list.ok()) return ids;
  for (const auto& d : *list) ids[d.ID] = d.Identifier;
  return ids;
}

// Resolves the component and capability filters to IDs, filters the fetched records and builds
// summaries only for those kept. The result stays in the order of the fetched list.
base::Result<std::vector<TestCaseSummary>> Session::ListTestCases(Ctx ctx, const TestCaseQuery& q) {
  if (!q.Mode.empty() && q.Mode != "manual" && q.Mode != "automatic") {
    return base::New("unknown execution mode " + base::Quote(q.Mode) + " (want manual or automatic)");
  }
  // The filters apply to the list here, so the list goes out with the
  // lists they and the summaries need.
  std::string componentID, capabilityID;
  std::optional<base::Result<std::vector<client::TestCase>>> fetched;
  base::Error e = alongside(
      ctx,
      {[&] {
         if (q.Component.empty()) return base::Error();
         auto list = components(ctx);
         if (!list.ok()) return list.error();
         // match handles IDs and ID prefixes itself; the extra test adds whole names, ignoring
         // case. Two components with the same name give an AmbiguousError unless the reference is
         // an exact ID.
         auto c = match<client::Component>(
             "component", q.Component, **list, [](const auto& c) { return c.ID; },
             [](const auto& c) { return c.Name; },
             [&](const client::Component& c) { return base::EqualFold(c.Name, q.Component); });
         if (!c.ok()) return c.error();
         componentID = c->ID;
         return base::Error();
       },
       [&] {
         if (q.Capability.empty()) return base::Error();
         auto c = findCapability(ctx, q.Capability);
         if (!c.ok()) return c.error();
         capabilityID = c->ID;
         return base::Error();
       },
       [&] {
         // As in ListDefects, the error stays inside fetched and is checked after alongside.
         fetched = C.TestCases(ctx, ProductID, "");
         return base::Error();
       }},
      {Lookup::Components, Lookup::Capabilities, Lookup::Pyramid});
  if (e) return e;
  auto& all = *fetched;
  if (!all.ok()) return all.error();
  std::vector<client::TestCase> kept;
  for (const auto& t : *all) {
    if (!q.Mode.empty() && t.ExecutionMode != q.Mode) continue;
    if (!componentID.empty() && t.ComponentID != componentID) continue;
    if (!capabilityID.empty() && t.CapabilityID != capabilityID) continue;
    // A hit in either the title or the test identifier is enough.
    if (!q.Search.empty() && !base::ContainsFold(t.Title, q.Search) && !base::ContainsFold(t.TestIdentifier, q.Search)) {
      continue;
    }
    kept.push_back(t);
    // No sort follows, so the loop can stop at the limit, which also saves summarising the rest.
    // With a limit of 0 this never breaks.
    if (reachedLimit(kept.size(), q.Limit)) break;
  }
  return testCaseSummaries(ctx, kept);
}

// Works like ShowDefect: the test case is resolved first, then its ID drives the tasks that fill
// the separate fields of the view.
base::Result<TestCaseDetail> Session::ShowTestCase(Ctx ctx, std::string_view ref) {
  auto found = fetchAlongside<client::TestCase>(
      ctx, [&] { return findTestCase(ctx, ref); },
      {Lookup::Components, Lookup::Capabilities, Lookup::Pyramid, Lookup::Environments, Lookup::Campaigns,
       Lookup::Members, Lookup::Statuses});
  if (!found.ok()) return found.error();
  const client::TestCase& test = *found;
  TestCaseDetail d;
  std::vector<TestCaseSummary> summary;
  base::Error e = base::Concurrently({
      [&] { return base::Store(testCaseSummaries(ctx, {test}), summary); },
      [&] {
        // The list of test cases carries no documents; the single record
        // does. Documents are a decoration here, so a failure leaves them out.
        if (auto full = C.TestCase(ctx, ProductID, test.ID); full.ok()) d.Documents = documentRefs(full->Documents);
        return base::Error();
      },
      [&] { return coverage(ctx, test.ID, d.Requirements); },
      [&] {
        NameMap envNames;
        std::vector<std::string> envs;
        if (base::Error e = base::Concurrently(
                {[&] { return base::Store(environmentNames(ctx), envNames); },
                 [&] { return base::Store(C.TestCaseEnvironments(ctx, ProductID, test.ID), envs); }})) {
          return e;
        }
        // Joins IDs to names once both requests are done. An ID without a known name adds an empty
        // string, so the result is as long as envs.
        for (const auto& id : envs) {
          const auto it = envNames.find(id);
          d.Environments.push_back(it == envNames.end() ? "" : it->second);
        }
        return base::Error();
      },
      [&] { return results(ctx, test.ID, d.Results); },
      [&] { return storeSummaries(ctx, C.TestCaseDefects(ctx, ProductID, test.ID), d.Defects); },
      [&] { return base::Store(comments(ctx, "test_case", test.ID), d.Comments); },
  });
  if (e) return e;
  static_cast<TestCaseSummary&>(d) = std::move(summary.front());
  d.Description = test.Description;
  return d;
}

// Gives one entry per requirement link, in link order, and looks up each requirement for its
// identifier and title.
base::Error Session::coverage(Ctx ctx, const std::string& testCaseID, std::vector<CoverageRef>& out) {
  auto covered = C.TestCaseRequirements(ctx, ProductID, testCaseID);
  if (!covered.ok()) return covered.error();
  // Sized up front for the same reason as the links in ShowDefect: each lookup writes only out[i].
  out.resize(covered->size());
  std::vector<std::function<base::Error()>> lookups;
  for (size_t i = 0; i < covered->size(); ++i) {
    lookups.push_back([&, i] {
      const auto& link = (*covered)[i];
      CoverageRef& cover = out[i];
      // ID and link type come from the link itself, so they are set even if the requirement can't
      // be fetched.
      cover.ID = link.RequirementID;
      cover.LinkType = link.LinkType;
      auto r = C.Requirement(ctx, ProductID, link.RequirementID);
      if (r.ok()) {
        cover.Identifier = r->Identifier;
        cover.Title = r->Title;
      }
      // A requirement that is not found leaves identifier and title blank and counts as success;
      // other errors fail the whole coverage.
      return r.ok() || client::IsNotFound(r.error()) ? base::Error() : r.error();
    });
  }
  return base::Concurrently(std::move(lookups));
}

// Loads the results and three lists to name their parts, then joins them in memory by ID. Views
// are appended to out in the order of the results.
base::Error Session::results(Ctx ctx, const std::string& testCaseID, std::vector<ResultView>& out) {
  std::vector<client::CampaignResult> list;
  Shared<std::vector<client::Campaign>> campaignList;
  NameMap envNames, defectIDs;
  if (base::Error e = base::Concurrently({
          [&] { return base::Store(environmentNames(ctx), envNames); },
          [&] { return base::Store(C.TestCaseResults(ctx, ProductID, testCaseID), list); },
          [&] { return base::Store(campaigns(ctx), campaignList); },
          [&] {
            // This task reports success regardless, so missing defect identifiers don't hide the
            // results.
            defectIDs = defectIdentifiers(ctx);
            return base::Error();
          },
      })) {
    return e;
  }
  // Holds pointers into the list behind campaignList, which must stay in place until the loop
  // below is done.
  std::map<std::string, const client::Campaign*> campaignByID;
  for (const auto& c : *campaignList) campaignByID[c.ID] = &c;
  for (const auto& r : list) {
    ResultView v;
    // A campaign missing from the list leaves its name and status blank, but the result is still
    // shown.
    if (auto it = campaignByID.find(r.CampaignID); it != campaignByID.end()) {
      v.Campaign = it->second->Name;
      v.CampaignStatus = it->second->Status;
    }
    v.Environment = environmentOf(envNames, r);
    v.Status = r.Status;
    // The raw ID is kept even when no identifier is found for it, so the link to the defect isn't
    // lost.
    v.DefectID = r.DefectID;
    if (auto it = defectIDs.find(r.DefectID); it != defectIDs.end()) v.Defect = it->second;
    v.ExecutedAt = r.ExecutedAt;
    out.push_back(std::move(v));
  }
  return base::Error();
}

}  // namespace ops
