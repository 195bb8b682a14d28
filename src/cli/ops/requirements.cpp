/*
 * Answers the list and detail queries for requirements, tasks and constraints. A list call turns
 * client records into summaries, filters them and stops adding at the limit. A detail call fetches
 * the item first, since its ID and links drive the rest, then runs the remaining parts at once and
 * joins them into one view. Names and filter IDs come from the session's cached lookup lists,
 * which are loaded beside the first request so that later steps find them there.
 */
#include "base/concurrently.h"
#include "base/text.h"
#include "cli/ops/errors.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {

// Kind, category, status and sprint are sent with the request, while the other filters are applied
// here to each summary. The kind is checked first, so an unknown one costs no request.
base::Result<std::vector<RequirementSummary>> Session::ListRequirements(Ctx ctx, const RequirementQuery& q) {
  if (!q.Kind.empty() && !isOneOf(RequirementKinds(), q.Kind)) {
    return base::New("unknown kind " + base::Quote(q.Kind) + " (want requirement or task)");
  }
  // Each item becomes its summary as the answer is decoded, so a long list
  // is never held as records; a decoding that starts over starts the
  // summaries over too.
  std::vector<RequirementSummary> out;
  // The item callback returns nothing, so the first summary failure is parked here and returned
  // once the request has ended.
  base::Error unsummarized;
  json::Each<client::Requirement> each(
      [&](client::Requirement&& r) {
        // After a failure or a full list, the remaining items are still decoded but passed over
        // without building their summaries.
        if (unsummarized || reachedLimit(out.size(), q.Limit)) return;
        auto s = requirementSummary(ctx, r);
        if (!s.ok()) {
          unsummarized = s.error();
          return;
        }
        // These flags are tested on the summary, so it has to be built before the item can be
        // rejected. Rejected items do not count towards the limit.
        if ((q.Open && s->StatusClosed) || (q.Active && !s->Active) || (q.Coarse && !s->Coarse)) return;
        if (!q.Search.empty() && !base::ContainsFold(s->Title, q.Search) &&
            !base::ContainsFold(s->Identifier, q.Search)) {
          return;
        }
        out.push_back(std::move(*s));
      },
      [&] {
        out.clear();
        // An error left from the abandoned attempt would make the callback skip every item of the
        // new one.
        unsummarized = base::Error();
      });

  // The filters resolve at once, beside the lists every summary needs; the
  // items themselves go with them unless a filter's ID is wanted first.
  std::string categoryID, statusID, sprintID;
  const bool filtered = !q.Category.empty() || !q.Status.empty() || !q.Sprint.empty();
  base::Error listed;
  // Captures the ID strings by reference and sends what they hold when it is called, so with a
  // filter set it must run after the batch that fills them.
  auto fetch = [&] { listed = C.Requirements(ctx, ProductID, q.Kind, categoryID, statusID, sprintID, each); };
  base::Error e = alongside(
      ctx,
      {
          [&] {
            if (q.Category.empty()) return base::Error();
            // The local string hides the method of the same name, hence this->.
            return base::Store(this->categoryID(ctx, q.Category, {"requirement", "task"}), categoryID);
          },
          [&] {
            if (q.Status.empty()) return base::Error();
            return base::Store(this->statusID(ctx, "requirement", q.Status), statusID);
          },
          [&] { return q.Sprint.empty() ? base::Error() : base::Store(this->sprintID(ctx, q.Sprint), sprintID); },
          [&] {
            // With no filter the IDs are rightly empty from the start, so nothing has to be waited
            // for. The piece reports success, and a failed request waits in listed.
            if (!filtered) fetch();
            return base::Error();
          },
      },
      {Lookup::Statuses, Lookup::Categories, Lookup::Sprints});
  // A filter that does not resolve is reported before a failed request, and that before a failed
  // summary.
  if (e) return e;
  if (filtered) fetch();
  if (listed) return listed;
  if (unsummarized) return unsummarized;
  return out;
}

// An item of another kind than the one asked for is reported as not found, just like a missing
// one.
base::Result<RequirementDetail> Session::ShowRequirement(Ctx ctx, std::string_view ref, std::string_view kind) {
  // Every list a part of the view may need goes out with the item.
  auto r = fetchAlongside<client::Requirement>(
      ctx, [&] { return C.Requirement(ctx, ProductID, ref); },
      kRequirementViewLookups);
  if (!r.ok()) {
    if (client::IsNotFound(r.error())) return notFound("requirement or task", std::string(ref));
    return r.error();
  }
  if (!kind.empty() && r->Kind != kind) return notFound(std::string(kind), std::string(ref));
  // Everything else hangs off the item alone; the parts are fetched at
  // once, and each part's own lookups only when it needs them.
  RequirementDetail d;
  // Kept apart from d because the pieces run at once: each writes its own target, so no lock is
  // needed.
  RequirementSummary summary;
  const bool task = r->Kind == "task";
  base::Error e = base::Concurrently({
      [&] { return base::Store(requirementSummary(ctx, *r), summary); },
      [&] { return base::Store(nameFor(&Session::milestoneNames, ctx, r->MilestoneID), d.Milestone); },
      [&] {
        if (r->ParentID.empty()) return base::Error();
        auto parent = C.Requirement(ctx, ProductID, r->ParentID);
        if (parent.ok()) d.Parent = Ref{parent->ID, parent->Identifier, parent->Title};
        // A parent that no longer exists leaves d.Parent unset and the view still succeeds; other
        // errors fail it.
        return parent.ok() || client::IsNotFound(parent.error()) ? base::Error() : parent.error();
      },
      [&] {
        auto children = C.RequirementChildren(ctx, ProductID, r->ID);
        if (!children.ok()) return children.error();
        for (const auto& child : *children) {
          auto s = requirementSummary(ctx, child);
          if (!s.ok()) return s.error();
          d.Children.push_back(std::move(*s));
        }
        return base::Error();
      },
      [&] {
        return base::Store(assignees(ctx, [&] { return C.RequirementAssignees(ctx, ProductID, r->ID); }),
                           d.Assignees);
      },
      [&] {
        // Tasks skip this request and the one for test cases, so both lists stay empty for them.
        if (task) return base::Error();
        auto links = C.RequirementCapabilityLinks(ctx, ProductID, r->ID);
        if (!links.ok()) return links.error();
        return base::Store(capabilityRefs(ctx, *links), d.Capabilities);
      },
      [&] {
        if (task) return base::Error();
        return storeSummaries(ctx, C.RequirementTestCases(ctx, ProductID, r->ID), d.TestCases);
      },
      [&] { return storeSummaries(ctx, C.RequirementDefects(ctx, ProductID, r->ID), d.Defects); },
      [&] { return base::Store(comments(ctx, task ? "task" : "requirement", r->ID), d.Comments); },
  });
  if (e) return e;
  // Assigns only the summary part of d, so the fields that belong to the detail alone keep what
  // the pieces stored.
  static_cast<RequirementSummary&>(d) = std::move(summary);
  d.Documents = documentRefs(r->Documents);
  d.Description = r->Description;
  d.DefinitionOfDone = r->DefinitionOfDone;
  return d;
}

// The request takes only the product, so the filters run here, on the raw records, and a summary
// is built just for those that pass.
base::Result<std::vector<ConstraintSummary>> Session::ListConstraints(Ctx ctx, const ConstraintQuery& q) {
  auto list = fetchAlongside<std::vector<client::Constraint>>(
      ctx, [&] { return C.Constraints(ctx, ProductID); }, {Lookup::Categories});
  if (!list.ok()) return list.error();
  std::string categoryID;
  if (!q.Category.empty()) {
    auto id = this->categoryID(ctx, q.Category, {"constraint"});
    if (!id.ok()) return id.error();
    categoryID = *id;
  }
  if (!q.Compliance.empty() && !isOneOf(ComplianceStates(), q.Compliance)) {
    return base::New("unknown compliance state " + base::Quote(q.Compliance) + " (want not_assessed, met or violated)");
  }
  std::vector<ConstraintSummary> out;
  for (const auto& c : *list) {
    if (!categoryID.empty() && c.CategoryID != categoryID) continue;
    if (!q.Compliance.empty() && c.ComplianceState != q.Compliance) continue;
    if (!q.Search.empty() && !base::ContainsFold(c.Title, q.Search) && !base::ContainsFold(c.Identifier, q.Search)) {
      continue;
    }
    auto s = constraintSummary(ctx, c);
    if (!s.ok()) return s.error();
    out.push_back(std::move(*s));
    // Tested after the push, so the loop ends with the last wanted summary instead of building one
    // more.
    if (reachedLimit(out.size(), q.Limit)) break;
  }
  return out;
}

base::Result<ConstraintDetail> Session::ShowConstraint(Ctx ctx, std::string_view ref) {
  auto c = fetchAlongside<client::Constraint>(
      ctx, [&] { return C.Constraint(ctx, ProductID, ref); },
      {Lookup::Categories, Lookup::Milestones, Lookup::Capabilities, Lookup::Members});
  if (!c.ok()) {
    if (client::IsNotFound(c.error())) return notFound("constraint", std::string(ref));
    return c.error();
  }
  ConstraintDetail d;
  ConstraintSummary summary;
  // Same pattern as ShowRequirement: the pieces fill separate targets, and the summary is merged
  // in after all have succeeded.
  base::Error e = base::Concurrently({
      [&] { return base::Store(constraintSummary(ctx, *c), summary); },
      [&] { return base::Store(nameFor(&Session::milestoneNames, ctx, c->MilestoneID), d.Milestone); },
      [&] {
        auto links = C.ConstraintCapabilityLinks(ctx, ProductID, c->ID);
        if (!links.ok()) return links.error();
        return base::Store(capabilityRefs(ctx, *links), d.Capabilities);
      },
      [&] { return base::Store(comments(ctx, "constraint", c->ID), d.Comments); },
  });
  if (e) return e;
  static_cast<ConstraintSummary&>(d) = std::move(summary);
  d.Documents = documentRefs(c->Documents);
  d.Description = c->Description;
  return d;
}

}  // namespace ops
