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
  std::string targetType, targetID, label;
};

}  // namespace

base::Error StatusChange::validate() const {
  if (base::TrimSpace(Ref).empty()) return base::New("an item reference is required");
  if (base::TrimSpace(Status).empty()) return base::New("a status name is required");
  return base::Error();
}

base::Result<RequirementDetail> Session::SetRequirementStatus(Ctx ctx, const StatusChange& in) {
  if (base::Error e = in.validate()) return e;
  auto item = requirement(ctx, in.Ref, in.Kind);
  if (!item.ok()) return item.error();
  auto status = statusID(ctx, "requirement", base::TrimSpace(in.Status));
  if (!status.ok()) return status.error();
  auto updated = C.UpdateRequirement(ctx, ProductID, item->ID, {.StatusID = *status});
  if (!updated.ok()) return updated.error();
  return ShowRequirement(ctx, item->ID);
}

base::Result<DefectDetail> Session::SetDefectStatus(Ctx ctx, const StatusChange& in) {
  if (base::Error e = in.validate()) return e;
  auto defect = findDefect(ctx, in.Ref);
  if (!defect.ok()) return defect.error();
  auto status = statusID(ctx, "defect", base::TrimSpace(in.Status));
  if (!status.ok()) return status.error();
  auto updated = C.UpdateDefect(ctx, ProductID, defect->ID, {.StatusID = *status});
  if (!updated.ok()) return updated.error();
  return ShowDefect(ctx, defect->ID);
}

base::Result<std::string> Session::initialStatus(Ctx ctx, const std::string& entityType, std::string_view name) {
  const std::string_view trimmed = base::TrimSpace(name);
  if (trimmed.empty()) return std::string();
  return statusID(ctx, entityType, trimmed);
}

base::Result<RequirementDetail> Session::CreateBacklogItem(Ctx ctx, const NewBacklogItem& in) {
  std::string kind = base::ToLower(base::TrimSpace(in.Kind));
  if (kind.empty()) kind = "task";
  if (!isOneOf(RequirementKinds(), kind)) {
    return base::New("kind must be task or requirement, not " + base::Quote(in.Kind));
  }
  client::RequirementCreate body{.Kind = kind,
                                 .Title = std::string(base::TrimSpace(in.Title)),
                                 .Description = in.Description,
                                 .DefinitionOfDone = in.DefinitionOfDone};
  if (body.Title.empty()) return base::New("a title is required");
  if (!in.Category.empty()) {
    auto id = categoryID(ctx, base::TrimSpace(in.Category), {kind});
    if (!id.ok()) return id.error();
    body.CategoryID = *id;
  }
  auto status = initialStatus(ctx, "requirement", in.Status);
  if (!status.ok()) return status.error();
  body.StatusID = *status;
  if (!in.Parent.empty()) {
    auto parent = requirement(ctx, in.Parent, "");
    if (!parent.ok()) return parent.error();
    body.ParentID = parent->ID;
  }
  auto created = C.CreateRequirement(ctx, ProductID, body);
  if (!created.ok()) return created.error();
  return ShowRequirement(ctx, created->ID);
}

base::Result<DefectDetail> Session::CreateDefect(Ctx ctx, const NewDefect& in) {
  client::DefectCreate body{.Title = std::string(base::TrimSpace(in.Title)), .Description = in.Description};
  if (body.Title.empty()) return base::New("a title is required");
  body.Criticality = base::ToLower(base::TrimSpace(in.Criticality));
  if (!body.Criticality.empty() && !validCriticality(body.Criticality)) {
    return base::New("criticality must be one of critical, high, medium, low, not " + base::Quote(in.Criticality));
  }
  auto status = initialStatus(ctx, "defect", in.Status);
  if (!status.ok()) return status.error();
  body.StatusID = *status;

  std::vector<pendingLink> links;
  if (!in.TestCase.empty()) {
    auto test = findTestCase(ctx, in.TestCase);
    if (!test.ok()) return test.error();
    links.push_back({"test_case", test->ID, "test case " + shortID(test->ID)});
  }
  if (!in.Requirement.empty()) {
    auto item = requirement(ctx, in.Requirement, "");
    if (!item.ok()) return item.error();
    links.push_back({"requirement", item->ID, item->Identifier});
  }

  auto created = C.CreateDefect(ctx, ProductID, body);
  if (!created.ok()) return created.error();
  for (const pendingLink& link : links) {
    if (base::Error e = C.AddDefectLink(ctx, ProductID, created->ID, link.targetType, link.targetID)) {
      return base::Wrap(e, "defect " + created->Identifier + " was created, but linking it to " + link.label +
                               " failed: " + e.Message());
    }
  }
  return ShowDefect(ctx, created->ID);
}

}  // namespace ops
