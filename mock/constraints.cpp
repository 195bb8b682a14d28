// Constraints: rules that are met, violated or not yet assessed, and their
// links to capabilities. A single constraint is found by its ID or its
// identifier (ignoring case).
#include <algorithm>

#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace constraints_endpoints {
namespace {

// Reading and patching a constraint go through this lookup. The pointer leads to the stored
// constraint, so writing through it changes the model.
base::Result<client::Constraint*> byRef(Call& c) {
  return Need(FindByRef(c.p().Constraints, c.param(0)), "constraint", c.param(0));
}

// The capability endpoints look up by ID alone, so an identifier that byRef would resolve is not
// tried here.
base::Result<client::Constraint*> byID(Call& c) {
  return Need(FindByID(c.p().Constraints, c.param(0)), "constraint", c.param(0));
}

// An empty state gets no special treatment here: create replaces it with "not_assessed" before
// calling, while update passes on what the patch holds.
base::Error checkCompliance(const std::string& state) {
  if (IsComplianceState(state)) return {};
  return Invalid("compliance_state must be not_assessed, met or violated, not " + base::Quote(state));
}

// The lookup is tied to the kind "constraint", so callers may use the returned category's Prefix
// for a constraint identifier without checking again.
base::Result<const client::Category*> category(const Call& c, const std::string& id) {
  const client::Category* cat = FindCategory(c.p(), id, "constraint");
  if (cat == nullptr) return Invalid("category_id " + base::Quote(id) + " names no constraint category");
  return cat;
}

base::Result<Reply> list(Call& c) {
  return ListOf(c.p().Constraints, [&](const client::Constraint& x) { return ConstraintAnswer(c.p(), x); });
}

base::Result<Reply> get(Call& c) {
  auto x = byRef(c);
  if (!x.ok()) return x.error();
  return Data(ConstraintAnswer(c.p(), **x));
}

base::Result<Reply> capabilities(Call& c) {
  auto x = byID(c);
  if (!x.ok()) return x.error();
  // A constraint without links gives an empty list, not an error; only an unknown constraint
  // fails.
  std::vector<client::CapabilityLink> out;
  for (const auto& l : c.p().ConstraintCapabilities) {
    if (l.ConstraintID == (*x)->ID) out.push_back({l.CapabilityID});
  }
  return Data(out);
}

base::Result<Reply> link(Call& c) {
  // The order of checks decides which error the caller sees: role first, then the constraint in
  // the path, then the body and the capability it names.
  if (base::Error e = c.require(Role::Owner, "linking constraints to capabilities")) return e;
  ProductModel& p = c.p();
  auto x = byID(c);
  if (!x.ok()) return x.error();
  auto body = c.decode<client::CapabilityIDBody>();
  if (!body.ok()) return body.error();
  auto cap = NeedInBody(FindByID(p.Capabilities, body->CapabilityID), "capability_id", body->CapabilityID);
  if (!cap.ok()) return cap.error();
  // The stored IDs of both items form the pair. The answer is the same whether or not the pair was
  // there before, so repeating the request does no harm.
  AddOnce(p.ConstraintCapabilities, {(*x)->ID, (*cap)->ID});
  return NoContent();
}

base::Result<Reply> unlink(Call& c) {
  if (base::Error e = c.require(Role::Owner, "unlinking constraints from capabilities")) return e;
  auto x = byID(c);
  if (!x.ok()) return x.error();
  // The capability ID is taken from the path without a lookup, so a link can be removed even if no
  // such capability is found any more. Both IDs must match, which leaves the constraint's other
  // links alone.
  const ConstraintCapability link{(*x)->ID, c.param(1)};
  return RemoveLinks(
      c.p().ConstraintCapabilities, [&](const auto& l) { return l == link; },
      "the constraint is not linked to capability " + base::Quote(c.param(1)));
}

base::Result<Reply> create(Call& c) {
  if (base::Error e = c.require(Role::Owner, "creating constraints")) return e;
  ProductModel& p = c.p();
  auto body = c.decode<client::ConstraintCreate>();
  if (!body.ok()) return body.error();
  const std::string title = Trimmed(body->Title);
  if (title.empty()) return Invalid("title is required");
  // The default is only a starting value. It may be null without harm when the request names a
  // category, so the null test waits until after the override.
  const client::Category* cat = DefaultCategory(p, "constraint");
  if (!body->CategoryID.empty()) {
    auto given = category(c, body->CategoryID);
    if (!given.ok()) return given.error();
    cat = *given;
  }
  if (cat == nullptr) return Invalid("the product has no constraint category");
  const std::string compliance = body->ComplianceState.empty() ? "not_assessed" : body->ComplianceState;
  if (base::Error e = checkCompliance(compliance)) return e;
  // The number is drawn once the request has passed its checks, so a rejected one does not reach
  // the counter. The prefix and number form the identifier: "CO" and 7 would give "CO-7".
  const int64_t seq = NextSequence(p, cat->Prefix);
  client::Constraint x{.ID = c.newID(),
                       .Identifier = cat->Prefix + "-" + std::to_string(seq),
                       .ProductID = p.Product.ID,
                       .CategoryID = cat->ID,
                       .SequenceNumber = seq,
                       .Title = title,
                       .Description = body->Description,
                       .ComplianceState = compliance,
                       .CreatedAt = c.now,
                       .UpdatedAt = c.now};
  p.Constraints.push_back(x);
  // push_back stored a copy, so the local x still holds the same values for the answer.
  return Data(ConstraintAnswer(p, x), 201);
}

// A new category gives the constraint a new identifier in that category.
base::Result<Reply> update(Call& c) {
  if (base::Error e = c.require(Role::Owner, "changing constraints")) return e;
  ProductModel& p = c.p();
  auto x = byRef(c);
  if (!x.ok()) return x.error();
  auto body = c.decode<client::ConstraintPatch>();
  if (!body.ok()) return body.error();
  // Changes are made on a copy and written back at the end, so a patch with a good title but a bad
  // category leaves the stored constraint untouched.
  client::Constraint changed = **x;
  if (body->Title) {
    changed.Title = Trimmed(*body->Title);
    if (changed.Title.empty()) return Invalid("title cannot be empty");
  }
  // An absent field keeps its old value, while a present but empty description clears it.
  if (body->Description) changed.Description = *body->Description;
  if (body->ComplianceState) {
    if (base::Error e = checkCompliance(*body->ComplianceState)) return e;
    changed.ComplianceState = *body->ComplianceState;
  }
  // Naming the current category again is not a move, so the number and identifier stay. This block
  // comes last because its lookup is the final check that can fail, and the new number is drawn
  // after it.
  if (body->CategoryID && *body->CategoryID != changed.CategoryID) {
    auto cat = category(c, *body->CategoryID);
    if (!cat.ok()) return cat.error();
    changed.CategoryID = (*cat)->ID;
    changed.SequenceNumber = NextSequence(p, (*cat)->Prefix);
    changed.Identifier = (*cat)->Prefix + "-" + std::to_string(changed.SequenceNumber);
  }
  // Even a patch without fields renews UpdatedAt; ID and CreatedAt carry over from the copy.
  changed.UpdatedAt = c.now;
  **x = changed;
  return Data(ConstraintAnswer(p, **x));
}

}  // namespace
}  // namespace constraints_endpoints

// The first {} is the product, which is not among the handler's params. In the DELETE route,
// param(0) is therefore the constraint and param(1) the capability.
void AddConstraintEndpoints(Router& r) {
  using namespace constraints_endpoints;
  r.Add("GET", "/products/{}/constraints", list);
  r.Add("POST", "/products/{}/constraints", create);
  r.Add("GET", "/products/{}/constraints/{}", get);
  r.Add("PATCH", "/products/{}/constraints/{}", update);
  r.Add("GET", "/products/{}/constraints/{}/capabilities", capabilities);
  r.Add("POST", "/products/{}/constraints/{}/capabilities", link);
  r.Add("DELETE", "/products/{}/constraints/{}/capabilities/{}", unlink);
}

}  // namespace mock
