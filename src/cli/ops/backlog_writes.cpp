// Workflow status changes and new tasks, requirements and defects. Every
// reference resolves before the first changing request, so a bad one
// changes nothing.
#include "base/text.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"

namespace ops {
namespace {

// A link to add to a new defect once it exists.
struct pendingLink {
  // targetType and targetID go into the link request as they are; label serves only the message
  // that tells the user which link failed.
  std::string targetType, targetID, label;
};

}  // namespace

// Runs before any lookup, so a reference or status that is empty or only blanks costs no request.
// Kind is not checked here; it is passed on with the reference.
base::Error StatusChange::validate() const {
  if (base::TrimSpace(Ref).empty()) return base::New("an item reference is required");
  if (base::TrimSpace(Status).empty()) return base::New("a status name is required");
  return base::Error();
}

// Resolves the item and the status, sends the change, then reads the item back by its ID. The view
// therefore comes from a read made after the change, not from the update's answer, and an error
// from that read does not mean the status stayed as it was.
base::Result<RequirementDetail> Session::SetRequirementStatus(Ctx ctx, const StatusChange& in) {
  if (base::Error e = in.validate()) return e;
  // The item and the status resolve at once, with the lists the item read
  // back after the change needs.
  std::optional<base::Result<client::Requirement>> item;
  std::string status;
  if (base::Error e = alongside(ctx,
                                {[&] {
                                   // The whole Result is kept and its error is also returned to
                                   // alongside. Once alongside has succeeded, item therefore holds
                                   // a value, and the code below can use its ID without testing it
                                   // again.
                                   item = requirement(ctx, in.Ref, in.Kind);
                                   return item->ok() ? base::Error() : item->error();
                                 },
                                 [&] {
                                   // Status names are looked up per entity type, here among those
                                   // of requirements. Each lambda writes a variable of its own, so
                                   // the two can run at once without a lock.
                                   return base::Store(statusID(ctx, "requirement", base::TrimSpace(in.Status)),
                                                      status);
                                 }},
                                kRequirementViewLookups)) {
    return e;
  }
  auto updated = C.UpdateRequirement(ctx, ProductID, (*item)->ID, {.StatusID = status});
  if (!updated.ok()) return updated.error();
  return ShowRequirement(ctx, (*item)->ID);
}

// Takes the same steps as SetRequirementStatus, with defect statuses and the lookups of the defect
// view. Kind plays no part, as findDefect takes only the reference.
base::Result<DefectDetail> Session::SetDefectStatus(Ctx ctx, const StatusChange& in) {
  if (base::Error e = in.validate()) return e;
  std::optional<base::Result<client::Defect>> defect;
  std::string status;
  if (base::Error e = alongside(ctx,
                                {[&] {
                                   defect = findDefect(ctx, in.Ref);
                                   return defect->ok() ? base::Error() : defect->error();
                                 },
                                 [&] { return base::Store(statusID(ctx, "defect", base::TrimSpace(in.Status)), status); }},
                                kDefectViewLookups)) {
    return e;
  }
  auto updated = C.UpdateDefect(ctx, ProductID, (*defect)->ID, {.StatusID = status});
  if (!updated.ok()) return updated.error();
  return ShowDefect(ctx, (*defect)->ID);
}

// A blank name is no error here, unlike in StatusChange: it gives an empty ID without a lookup,
// and the new item is sent with no status chosen. " Open " is looked up as "Open".
base::Result<std::string> Session::initialStatus(Ctx ctx, const std::string& entityType, std::string_view name) {
  const std::string_view trimmed = base::TrimSpace(name);
  if (trimmed.empty()) return std::string();
  return statusID(ctx, entityType, trimmed);
}

base::Result<RequirementDetail> Session::CreateBacklogItem(Ctx ctx, const NewBacklogItem& in) {
  // Normalised before use, because the category lookup and the request both take this value: "
  // Requirement " becomes "requirement", and blanks alone become "task".
  std::string kind = base::ToLower(base::TrimSpace(in.Kind));
  if (kind.empty()) kind = "task";
  if (!isOneOf(RequirementKinds(), kind)) {
    return base::New("kind must be task or requirement, not " + base::Quote(in.Kind));
  }
  client::RequirementCreate body{.Kind = kind,
                                 .Title = std::string(base::TrimSpace(in.Title)),
                                 .Description = in.Description,
                                 .DefinitionOfDone = in.DefinitionOfDone};
  // Tests the trimmed title, so one made of blanks is refused before any lookup starts.
  if (body.Title.empty()) return base::New("a title is required");
  // Category, status and parent resolve at once.
  if (base::Error e = alongside(
          ctx,
          {[&] {
             if (in.Category.empty()) return base::Error();
             // Only categories for the kind chosen above are asked for, so kind must be settled
             // before the lookups start. The lambdas share body, but each writes a different
             // member, which needs no lock.
             return base::Store(categoryID(ctx, base::TrimSpace(in.Category), {kind}), body.CategoryID);
           },
           [&] { return base::Store(initialStatus(ctx, "requirement", in.Status), body.StatusID); },
           [&] {
             if (in.Parent.empty()) return base::Error();
             auto parent = requirement(ctx, in.Parent, "");
             if (!parent.ok()) return parent.error();
             body.ParentID = parent->ID;
             return base::Error();
           }},
          kRequirementViewLookups)) {
    return e;
  }
  auto created = C.CreateRequirement(ctx, ProductID, body);
  if (!created.ok()) return created.error();
  return ShowRequirement(ctx, created->ID);
}

base::Result<DefectDetail> Session::CreateDefect(Ctx ctx, const NewDefect& in) {
  client::DefectCreate body{.Title = std::string(base::TrimSpace(in.Title)), .Description = in.Description};
  if (body.Title.empty()) return base::New("a title is required");
  // An empty criticality is accepted and sent as empty; anything else must be a known level after
  // trimming and lowering, so " High " passes as "high".
  body.Criticality = base::ToLower(base::TrimSpace(in.Criticality));
  if (!body.Criticality.empty() && !validCriticality(body.Criticality)) {
    return base::New("criticality must be one of critical, high, medium, low, not " + base::Quote(in.Criticality));
  }
  // Status, test case and requirement resolve at once.
  std::optional<pendingLink> testLink, itemLink;
  if (base::Error e = alongside(ctx,
                                {[&] { return base::Store(initialStatus(ctx, "defect", in.Status), body.StatusID); },
                                 [&] {
                                   if (in.TestCase.empty()) return base::Error();
                                   auto test = findTestCase(ctx, in.TestCase);
                                   if (!test.ok()) return test.error();
                                   testLink = {"test_case", test->ID, "test case " + shortID(test->ID)};
                                   return base::Error();
                                 },
                                 [&] {
                                   if (in.Requirement.empty()) return base::Error();
                                   auto item = requirement(ctx, in.Requirement, "");
                                   if (!item.ok()) return item.error();
                                   itemLink = {"requirement", item->ID, item->Identifier};
                                   return base::Error();
                                 }},
                                kDefectViewLookups)) {
    return e;
  }
  std::vector<pendingLink> links;
  // The links are gathered only after the lookups have finished, since lambdas running at once
  // could not push onto one vector without a lock. It also fixes the order: test case first, then
  // requirement, whichever resolved sooner.
  for (auto* link : {&testLink, &itemLink}) {
    if (*link) links.push_back(std::move(**link));
  }

  auto created = C.CreateDefect(ctx, ProductID, body);
  if (!created.ok()) return created.error();
  for (const pendingLink& link : links) {
    // The defect exists by now and is not taken back when a link fails. The first failure ends the
    // loop, so if the test case link fails, the requirement link is not tried. The message carries
    // the new identifier, so that the caller can add the link rather than create the defect again.
    if (base::Error e = C.AddDefectLink(ctx, ProductID, created->ID, link.targetType, link.targetID)) {
      return base::Wrap(e, "defect " + created->Identifier + " was created, but linking it to " + link.label +
                               " failed: " + e.Message());
    }
  }
  // Read only after the links were added, so that the view can include them.
  return ShowDefect(ctx, created->ID);
}

}  // namespace ops
