// Requirements and tasks. A single requirement is found by its ID or its
// identifier (ignoring case); the lists below it take the full ID.
#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace requirements_endpoints {
namespace {

// Answers the routes for requirements and tasks, which share one vector in the product and differ
// by Kind. A handler for a single item first resolves the path with byRef or byID and passes a
// failure straight on; it then gathers linked records and encodes them through the shared answer
// functions. Only create and update change the model, and both finish their checks before the
// first write. AddRequirementEndpoints ties the handlers to their paths.
base::Result<client::Requirement*> byRef(Call& c) {
  return Need(FindByRef(c.p().Requirements, c.param(0)), "requirement", c.param(0));
}

// An identifier in place of the ID gives a 404 here. The pointer leads into the product's vector,
// so it must not be used after an item is added to that vector.
base::Result<client::Requirement*> byID(Call& c) {
  return Need(FindByID(c.p().Requirements, c.param(0)), "requirement", c.param(0));
}

base::Result<Reply> list(Call& c) {
  const std::string kind = c.q("kind"), category = c.q("category_id"), status = c.q("status_id"),
                    sprint = c.q("sprint_id");
  // Only kind is checked against known values. An unknown category, status or sprint is no error
  // and simply matches nothing.
  if (!kind.empty() && kind != "requirement" && kind != "task") {
    return BadRequest("kind must be requirement or task, not " + base::Quote(kind));
  }
  std::vector<client::Requirement> out;
  for (const auto& r : c.p().Requirements) {
    // An empty filter lets every item through, and the filters given must all match: kind "task"
    // with a sprint_id keeps only the tasks of that sprint.
    if ((kind.empty() || r.Kind == kind) && (category.empty() || r.CategoryID == category) &&
        (status.empty() || r.StatusID == status) && (sprint.empty() || r.SprintID == sprint)) {
      out.push_back(r);
    }
  }
  return ListOf(out, [&](const client::Requirement& r) { return RequirementAnswer(c.p(), r); });
}

base::Result<Reply> get(Call& c) {
  auto r = byRef(c);
  if (!r.ok()) return r.error();
  return Data(RequirementAnswer(c.p(), **r));
}

base::Result<Reply> children(Call& c) {
  auto parent = byID(c);
  if (!parent.ok()) return parent.error();
  std::vector<client::Requirement> out;
  // Finds direct children only, not their descendants. An item without children answers with an
  // empty list.
  for (const auto& r : c.p().Requirements) {
    if (r.ParentID == (*parent)->ID) out.push_back(r);
  }
  return ListOf(out, [&](const client::Requirement& r) { return RequirementAnswer(c.p(), r); });
}

base::Result<Reply> assignees(Call& c) {
  auto r = byID(c);
  if (!r.ok()) return r.error();
  return Data(AssigneesOf(c.p(), (*r)->ID));
}

base::Result<Reply> capabilities(Call& c) {
  auto r = byID(c);
  if (!r.ok()) return r.error();
  std::vector<client::CapabilityLink> out;
  // The answer carries the capability IDs from the links; the capabilities themselves are not
  // looked up.
  for (const auto& l : c.p().CapabilityRequirements) {
    if (l.RequirementID == (*r)->ID) out.push_back({l.CapabilityID});
  }
  return Data(out);
}

base::Result<Reply> testCases(Call& c) {
  auto r = byID(c);
  if (!r.ok()) return r.error();
  std::vector<client::TestCase> out;
  for (const auto& l : c.p().TestCaseRequirements) {
    if (l.RequirementID != (*r)->ID) continue;
    // A link whose test case is not in the product is passed over.
    if (const client::TestCase* t = FindByID(c.p().TestCases, l.TestCaseID)) out.push_back(*t);
  }
  return ListOf(out, [&](const client::TestCase& t) { return TestCaseAnswer(c.p(), t); });
}

base::Result<Reply> defects(Call& c) {
  auto r = byID(c);
  if (!r.ok()) return r.error();
  // The target type is "requirement" for tasks too.
  return Data(DefectsLinkedTo(c.p(), "requirement", (*r)->ID));
}

// A new item gets the next identifier of its category, the product's
// default category of its kind and the workflow's default status unless
// the request names them.
base::Result<Reply> create(Call& c) {
  // The role is checked before the body is decoded, so a caller without it gets that error even
  // when the body is malformed.
  if (base::Error e = c.require(Role::Owner, "creating requirements and tasks")) return e;
  ProductModel& p = c.p();
  auto body = c.decode<client::RequirementCreate>();
  if (!body.ok()) return body.error();
  const std::string kind = body->Kind.empty() ? "requirement" : body->Kind;
  if (kind != "requirement" && kind != "task") return Invalid("kind must be requirement or task");
  // A title of white space alone counts as missing. The description is stored untrimmed.
  const std::string title = Trimmed(body->Title);
  if (title.empty()) return Invalid("title is required");
  // The parent must be in the same product but may be of either kind.
  if (!body->ParentID.empty()) {
    auto parent = NeedInBody(FindByID(p.Requirements, body->ParentID), "parent_id", body->ParentID);
    if (!parent.ok()) return parent.error();
  }
  // The lookup is by kind, so a task category named for a requirement is refused.
  const client::Category* category =
      body->CategoryID.empty() ? DefaultCategory(p, kind) : FindCategory(p, body->CategoryID, kind);
  if (category == nullptr) {
    return Invalid(body->CategoryID.empty()
                       ? "the product has no " + kind + " category"
                       : "category_id " + base::Quote(body->CategoryID) + " names no " + kind + " category");
  }
  // Tasks share the requirement workflow, so the entity type is fixed here, unlike for the
  // category.
  const client::Status* status =
      body->StatusID.empty() ? DefaultStatus(p, "requirement") : FindStatus(p, body->StatusID, "requirement");
  if (status == nullptr) return Invalid("status_id " + base::Quote(body->StatusID) + " names no requirement status");
  // Numbers run per prefix: prefix "REQ" and sequence 7 give "REQ-7". All checks lie above, so a
  // refused request draws no new ID and adds nothing.
  const int64_t seq = NextSequence(p, category->Prefix);
  client::Requirement r{.ID = c.newID(),
                        .Identifier = category->Prefix + "-" + std::to_string(seq),
                        .SequenceNumber = seq,
                        .ProductID = p.Product.ID,
                        .Kind = kind,
                        .ParentID = body->ParentID,
                        .CategoryID = category->ID,
                        .Title = title,
                        .Description = body->Description,
                        .DefinitionOfDone = body->DefinitionOfDone,
                        .StatusID = status->ID,
                        .CreatedAt = c.now,
                        .UpdatedAt = c.now};
  // Adding may move the vector's items and invalidate pointers to them; the answer is built from
  // the local copy.
  p.Requirements.push_back(r);
  return Data(RequirementAnswer(p, r), 201);
}

// Owners activate items; developers move active items through the workflow.
base::Result<Reply> update(Call& c) {
  auto r = byRef(c);
  if (!r.ok()) return r.error();
  auto body = c.decode<client::RequirementPatch>();
  if (!body.ok()) return body.error();
  // The needed role depends on the body, so it is decoded first. A patch with is_active alone
  // takes the owner check, one with a status the developer check, one with both takes both, and an
  // empty patch still takes the developer check.
  if (body->IsActive) {
    if (base::Error e = c.require(Role::Owner, "activating items")) return e;
  }
  if (body->StatusID || !body->IsActive) {
    if (base::Error e = c.require(Role::Developer, "changing an item's status")) return e;
  }
  // The state after this request decides: activating an item and setting its status in one patch
  // works, while deactivating it with a new status is a 409.
  const bool active = body->IsActive.value_or((*r)->IsActive);
  if (body->StatusID) {
    // An unknown status is a 422 even when the item is not active, as this check comes first.
    if (FindStatus(c.p(), *body->StatusID, "requirement") == nullptr) {
      return Invalid("status_id " + base::Quote(*body->StatusID) + " names no requirement status");
    }
    if (!active) return NotActivated((*r)->Identifier);
    (*r)->StatusID = *body->StatusID;
  }
  (*r)->IsActive = active;
  (*r)->UpdatedAt = c.now;
  return Data(RequirementAnswer(c.p(), **r));
}

}  // namespace
}  // namespace requirements_endpoints

// The using directive stays inside the function, so short handler names such as list and get do
// not spread to the rest of the namespace.
void AddRequirementEndpoints(Router& r) {
  using namespace requirements_endpoints;
  r.Add("GET", "/products/{}/requirements", list);
  r.Add("POST", "/products/{}/requirements", create);
  // The handlers read the second placeholder, the item, as param(0).
  r.Add("GET", "/products/{}/requirements/{}", get);
  r.Add("PATCH", "/products/{}/requirements/{}", update);
  r.Add("GET", "/products/{}/requirements/{}/children", children);
  r.Add("GET", "/products/{}/requirements/{}/assignees", assignees);
  r.Add("GET", "/products/{}/requirements/{}/capabilities", capabilities);
  r.Add("GET", "/products/{}/requirements/{}/test-cases", testCases);
  r.Add("GET", "/products/{}/requirements/{}/defects", defects);
}

}  // namespace mock
