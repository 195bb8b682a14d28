// Defects, their links to the items they affect and their assignees. A
// single defect is found by its ID or its identifier (ignoring case).
#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace defects_endpoints {
namespace {

// Used where an identifier is welcome as well as an ID, in get and update. It yields a pointer to
// the stored defect, which update writes through.
base::Result<client::Defect*> byRef(Call& c) {
  return Need(FindByRef(c.p().Defects, c.param(0)), "defect", c.param(0));
}

// The links and assignees endpoints use this stricter lookup, which does not try identifiers.
base::Result<client::Defect*> byID(Call& c) { return Need(FindByID(c.p().Defects, c.param(0)), "defect", c.param(0)); }

base::Result<Reply> list(Call& c) { return Data(c.p().Defects); }

base::Result<Reply> get(Call& c) {
  auto d = byRef(c);
  if (!d.ok()) return d.error();
  return Data(**d);
}

base::Result<Reply> links(Call& c) {
  auto d = byID(c);
  if (!d.ok()) return d.error();
  // A known defect without links answers with an empty list. Copying into client::DefectLink keeps
  // just that part of the stored link.
  std::vector<client::DefectLink> out;
  for (const auto& l : c.p().DefectLinks) {
    if (l.DefectID == (*d)->ID) out.push_back(l);
  }
  return Data(out);
}

base::Result<Reply> assignees(Call& c) {
  auto d = byID(c);
  if (!d.ok()) return d.error();
  return Data(AssigneesOf(c.p(), (*d)->ID));
}

base::Result<Reply> addLink(Call& c) {
  if (base::Error e = c.require(Role::Tester, "linking defects")) return e;
  ProductModel& p = c.p();
  auto d = byID(c);
  if (!d.ok()) return d.error();
  auto body = c.decode<client::DefectLinkBody>();
  if (!body.ok()) return body.error();
  const std::string& type = body->TargetType;
  // These four types are the ones a link accepts; the test comes before ItemExists so that a wrong
  // type is reported as such and not as a missing target.
  if (type != "requirement" && type != "test_case" && type != "capability" && type != "component") {
    return Invalid("target_type must be requirement, test_case, capability or component, not " + base::Quote(type));
  }
  if (!ItemExists(p, type, body->TargetID)) {
    return Invalid("target_id " + base::Quote(body->TargetID) + " names no " + type + " in this product");
  }
  // Defect, type and target together identify a link. A repeat returns here before a new ID is
  // taken, with the same answer as a first request, so clients can retry without creating
  // duplicates.
  for (const auto& l : p.DefectLinks) {
    if (l.DefectID == (*d)->ID && l.TargetType == type && l.TargetID == body->TargetID) return NoContent();
  }
  StoredDefectLink link;
  link.ID = c.newID();
  link.TargetType = type;
  link.TargetID = body->TargetID;
  link.DefectID = (*d)->ID;
  // This grows DefectLinks and not Defects, so the pointer d stays valid throughout.
  p.DefectLinks.push_back(link);
  return NoContent();
}

// A new defect gets the next DF identifier, the criticality "medium" and
// the defect workflow's default status unless the request names them. It
// waits for a product owner to activate it.
base::Result<Reply> create(Call& c) {
  if (base::Error e = c.require(Role::Tester, "reporting defects")) return e;
  ProductModel& p = c.p();
  auto body = c.decode<client::DefectCreate>();
  if (!body.ok()) return body.error();
  const std::string title = Trimmed(body->Title);
  if (title.empty()) return Invalid("title is required");
  // Only an empty criticality gets the default; any other value must pass the check as written.
  const std::string criticality = body->Criticality.empty() ? "medium" : body->Criticality;
  if (!IsCriticality(criticality)) {
    return Invalid("criticality must be critical, high, medium or low, not " + base::Quote(criticality));
  }
  // The pointer is null when the named status is unknown and also when the product has no default,
  // so one test covers both cases before status->ID is read.
  const client::Status* status =
      body->StatusID.empty() ? DefaultStatus(p, "defect") : FindStatus(p, body->StatusID, "defect");
  if (status == nullptr) return Invalid("status_id " + base::Quote(body->StatusID) + " names no defect status");
  // The environment is optional: an empty ID is stored as it is, but one that is given must exist
  // in this product.
  if (!body->EnvironmentID.empty()) {
    auto env = NeedInBody(FindByID(p.Environments, body->EnvironmentID), "environment_id", body->EnvironmentID);
    if (!env.ok()) return env.error();
  }
  // Defects share the fixed prefix "DF", unlike constraints, whose prefix comes from their
  // category. The number is drawn after the last check, so rejected reports do not reach the
  // counter; 12 gives "DF-12".
  const int64_t seq = NextSequence(p, "DF");
  client::Defect d{.ID = c.newID(),
                   .ProductID = p.Product.ID,
                   .Identifier = "DF-" + std::to_string(seq),
                   .SequenceNumber = seq,
                   .Title = title,
                   .Description = body->Description,
                   .Criticality = criticality,
                   .StatusID = status->ID,
                   .EnvironmentID = body->EnvironmentID,
                   .CreatedAt = c.now,
                   .UpdatedAt = c.now};
  p.Defects.push_back(d);
  return Data(d, 201);
}

base::Result<Reply> update(Call& c) {
  // Reporting a defect takes a tester, but moving it to another status takes a developer.
  if (base::Error e = c.require(Role::Developer, "changing a defect's status")) return e;
  auto d = byRef(c);
  if (!d.ok()) return d.error();
  auto body = c.decode<client::DefectPatch>();
  if (!body.ok()) return body.error();
  // Status is the one field this handler changes. A patch without it returns the defect as it
  // stands and leaves UpdatedAt alone.
  if (body->StatusID) {
    // An unknown status is reported before the activation check, so an inactive defect gets this
    // error first when both apply.
    if (FindStatus(c.p(), *body->StatusID, "defect") == nullptr) {
      return Invalid("status_id " + base::Quote(*body->StatusID) + " names no defect status");
    }
    // Both tests come before the first assignment, so the stored defect can be edited in place
    // without a working copy.
    if (!(*d)->IsActive) return NotActivated((*d)->Identifier);
    (*d)->StatusID = *body->StatusID;
    (*d)->UpdatedAt = c.now;
  }
  return Data(**d);
}

}  // namespace
}  // namespace defects_endpoints

// The item placeholder after the product reaches the handlers as param(0). The collection routes
// have none, so list and create must not ask for it: params.at would throw.
void AddDefectEndpoints(Router& r) {
  using namespace defects_endpoints;
  r.Add("GET", "/products/{}/defects", list);
  r.Add("POST", "/products/{}/defects", create);
  r.Add("GET", "/products/{}/defects/{}", get);
  r.Add("PATCH", "/products/{}/defects/{}", update);
  r.Add("GET", "/products/{}/defects/{}/links", links);
  r.Add("POST", "/products/{}/defects/{}/links", addLink);
  r.Add("GET", "/products/{}/defects/{}/assignees", assignees);
}

}  // namespace mock
