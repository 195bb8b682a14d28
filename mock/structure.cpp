// Components and capabilities: the product's structure, and the links
// that trace requirements to capabilities.
#include <algorithm>

#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace structure_endpoints {
namespace {

// A trimmed name that is not empty and that no other item of the list has
// (names are unique in a product, ignoring case).
template <class T>
base::Result<std::string> uniqueName(const std::vector<T>& items, std::string_view given, std::string_view what,
                                     std::string_view exceptID = {}) {
  // The trimmed name is what is compared and returned, so " Core " conflicts with an existing
  // "core" and would otherwise be stored as "Core".
  std::string name = Trimmed(given);
  if (name.empty()) return Invalid("name cannot be empty");
  for (const T& item : items) {
    // An update passes the item's own ID, so it can keep its name or change only the case of it. A
    // create passes none and is compared with the whole list.
    if (item.ID != exceptID && base::EqualFold(item.Name, name)) {
      return Conflict("a " + std::string(what) + " named " + base::Quote(name) + " exists already");
    }
  }
  return name;
}

// Checks a component named in a request body. An empty ID is valid and means that the item belongs
// to no component; another ID must exist in this product.
base::Result<std::string> componentID(const Call& c, const std::string& id) {
  if (id.empty()) return id;
  auto found = NeedInBody(FindByID(c.p().Components, id), "component_id", id);
  if (!found.ok()) return found.error();
  return id;
}

// The steps follow an order that the other writing handlers share: role first, then lookups, body
// and values, and the change last. An error returns before the product has been touched.
base::Result<Reply> createComponent(Call& c) {
  if (base::Error e = c.require(Role::Owner, "creating components")) return e;
  auto body = c.decode<client::ComponentWrite>();
  if (!body.ok()) return body.error();
  // A missing name becomes an empty one, which uniqueName() rejects, so a create needs a name
  // while the description may be left out.
  auto name = uniqueName(c.p().Components, body->Name.value_or(""), "component");
  if (!name.ok()) return name.error();
  client::Component comp{.ID = c.newID(), .Name = *name, .Description = body->Description.value_or("")};
  // The list gets a copy and the answer is made from the local component, so it does not matter if
  // the list moves its elements as it grows.
  c.p().Components.push_back(comp);
  return Data(comp, 201);
}

base::Result<Reply> updateComponent(Call& c) {
  if (base::Error e = c.require(Role::Owner, "changing components")) return e;
  // On success this holds a pointer into the product's list, so the assignments below change the
  // stored component itself.
  auto comp = Need(FindByID(c.p().Components, c.param(0)), "component", c.param(0));
  if (!comp.ok()) return comp.error();
  auto body = c.decode<client::ComponentWrite>();
  if (!body.ok()) return body.error();
  // A field that is absent from the body keeps its value. The name is checked before anything is
  // assigned, so a rejected name leaves the description unchanged too.
  if (body->Name) {
    auto name = uniqueName(c.p().Components, *body->Name, "component", (*comp)->ID);
    if (!name.ok()) return name.error();
    (*comp)->Name = *name;
  }
  if (body->Description) (*comp)->Description = *body->Description;
  return Data(**comp);
}

// Deleting a component keeps its capabilities, test cases and documents,
// which no longer belong to a component.
base::Result<Reply> deleteComponent(Call& c) {
  if (base::Error e = c.require(Role::Owner, "deleting components")) return e;
  ProductModel& p = c.p();
  auto comp = Need(FindByID(p.Components, c.param(0)), "component", c.param(0));
  if (!comp.ok()) return comp.error();
  // Copied, because the removal below invalidates the component that the pointer refers to, while
  // its ID is still needed to clear the references.
  const std::string id = (*comp)->ID;
  RemoveIf(p.Components, [&](const client::Component& x) { return x.ID == id; });
  // The capabilities stay in the product without a component, and the specification export then
  // lists them under "Product level".
  for (auto& cap : p.Capabilities) {
    if (cap.ComponentID == id) cap.ComponentID.clear();
  }
  for (auto& t : p.TestCases) {
    if (t.ComponentID == id) t.ComponentID.clear();
  }
  for (auto& d : p.Documents) {
    if (d.ComponentID == id) d.ComponentID.clear();
  }
  return NoContent();
}

base::Result<Reply> createCapability(Call& c) {
  if (base::Error e = c.require(Role::Owner, "creating capabilities")) return e;
  auto body = c.decode<client::CapabilityWrite>();
  if (!body.ok()) return body.error();
  auto name = uniqueName(c.p().Capabilities, body->Name.value_or(""), "capability");
  if (!name.ok()) return name.error();
  // Without component_id the capability is created outside any component. An unknown one is
  // refused before the capability is added.
  auto component = componentID(c, body->ComponentID.value_or(""));
  if (!component.ok()) return component.error();
  client::Capability cap{
      .ID = c.newID(), .ComponentID = *component, .Name = *name, .Description = body->Description.value_or("")};
  c.p().Capabilities.push_back(cap);
  return Data(cap, 201);
}

base::Result<Reply> updateCapability(Call& c) {
  if (base::Error e = c.require(Role::Owner, "changing capabilities")) return e;
  auto cap = Need(FindByID(c.p().Capabilities, c.param(0)), "capability", c.param(0));
  if (!cap.ok()) return cap.error();
  auto body = c.decode<client::CapabilityWrite>();
  if (!body.ok()) return body.error();
  // New values are gathered in copies and stored only after both checks have passed. A request
  // with a good name and an unknown component_id therefore changes neither.
  std::string name = (*cap)->Name, component = (*cap)->ComponentID;
  if (body->Name) {
    auto n = uniqueName(c.p().Capabilities, *body->Name, "capability", (*cap)->ID);
    if (!n.ok()) return n.error();
    name = *n;
  }
  // An absent component_id keeps the current component, while an empty one detaches the capability
  // from it.
  if (body->ComponentID) {
    auto id = componentID(c, *body->ComponentID);
    if (!id.ok()) return id.error();
    component = *id;
  }
  (*cap)->Name = name;
  (*cap)->ComponentID = component;
  if (body->Description) (*cap)->Description = *body->Description;
  return Data(**cap);
}

base::Result<Reply> deleteCapability(Call& c) {
  if (base::Error e = c.require(Role::Owner, "deleting capabilities")) return e;
  ProductModel& p = c.p();
  auto cap = Need(FindByID(p.Capabilities, c.param(0)), "capability", c.param(0));
  if (!cap.ok()) return cap.error();
  // A copy again, since the capability is gone after the next line and the remaining steps compare
  // with its ID.
  const std::string id = (*cap)->ID;
  RemoveIf(p.Capabilities, [&](const client::Capability& x) { return x.ID == id; });
  // Link records have no meaning without the capability and are removed. Test cases and documents
  // exist in their own right, so they only lose the reference.
  RemoveIf(p.CapabilityRequirements, [&](const CapabilityRequirement& l) { return l.CapabilityID == id; });
  RemoveIf(p.ConstraintCapabilities, [&](const ConstraintCapability& l) { return l.CapabilityID == id; });
  for (auto& t : p.TestCases) {
    if (t.CapabilityID == id) t.CapabilityID.clear();
  }
  for (auto& d : p.Documents) {
    if (d.CapabilityID == id) d.CapabilityID.clear();
  }
  return NoContent();
}

base::Result<Reply> capabilityRequirements(Call& c) {
  auto cap = Need(FindByID(c.p().Capabilities, c.param(0)), "capability", c.param(0));
  if (!cap.ok()) return cap.error();
  // The answer carries the IDs of the linked requirements, not the requirements themselves. A
  // capability without links gives an empty list.
  std::vector<client::RequirementLink> links;
  for (const auto& l : c.p().CapabilityRequirements) {
    if (l.CapabilityID == (*cap)->ID) links.push_back({l.RequirementID});
  }
  return Data(links);
}

base::Result<Reply> linkCapabilityRequirement(Call& c) {
  if (base::Error e = c.require(Role::Owner, "linking requirements to capabilities")) return e;
  ProductModel& p = c.p();
  auto cap = Need(FindByID(p.Capabilities, c.param(0)), "capability", c.param(0));
  if (!cap.ok()) return cap.error();
  auto body = c.decode<client::RequirementIDBody>();
  if (!body.ok()) return body.error();
  // The requirement is named in the body, so a failed lookup is reported against its field, unlike
  // the capability, which comes from the path.
  auto req = NeedInBody(FindByID(p.Requirements, body->RequirementID), "requirement_id", body->RequirementID);
  if (!req.ok()) return req.error();
  // Tasks are stored in the same list as requirements, so the lookup finds them too and the kind
  // has to be checked separately.
  if ((*req)->Kind != "requirement") {
    return Invalid((*req)->Identifier + " is a task; only requirements link to capabilities");
  }
  // The answer is the same empty one whether or not this call added a link.
  AddOnce(p.CapabilityRequirements, {(*cap)->ID, (*req)->ID});
  return NoContent();
}

base::Result<Reply> unlinkCapabilityRequirement(Call& c) {
  if (base::Error e = c.require(Role::Owner, "unlinking requirements from capabilities")) return e;
  auto cap = Need(FindByID(c.p().Capabilities, c.param(0)), "capability", c.param(0));
  if (!cap.ok()) return cap.error();
  // The requirement is not looked up: its path segment is compared with the stored link as it
  // stands. Both IDs must match, and the message below covers the case where no link does.
  const CapabilityRequirement link{(*cap)->ID, c.param(1)};
  return RemoveLinks(
      c.p().CapabilityRequirements, [&](const auto& l) { return l == link; },
      "the capability is not linked to requirement " + base::Quote(c.param(1)));
}

base::Result<Reply> capabilityTestCases(Call& c) {
  const ProductModel& p = c.p();
  auto cap = Need(FindByID(p.Capabilities, c.param(0)), "capability", c.param(0));
  if (!cap.ok()) return cap.error();
  std::vector<client::TestCase> out;
  for (const auto& t : p.TestCases) {
    if (t.CapabilityID == (*cap)->ID) out.push_back(t);
  }
  // Each test case passes through TestCaseAnswer() with the whole product at hand, instead of
  // being written out as stored.
  return ListOf(out, [&](const client::TestCase& t) { return TestCaseAnswer(p, t); });
}

// The defects that concern a capability: those linked to it, to one of its
// test cases, or to a requirement traced to it.
base::Result<Reply> capabilityDefects(Call& c) {
  const ProductModel& p = c.p();
  auto cap = Need(FindByID(p.Capabilities, c.param(0)), "capability", c.param(0));
  if (!cap.ok()) return cap.error();
  const std::string& id = (*cap)->ID;
  // Decides for one link whether its target leads to this capability: directly, through the test
  // case's own capability, or through a link from the requirement to the capability. Other target
  // types do not count.
  auto concerns = [&](const StoredDefectLink& l) {
    if (l.TargetType == "capability") return l.TargetID == id;
    if (l.TargetType == "test_case") {
      const client::TestCase* t = FindByID(p.TestCases, l.TargetID);
      // A link may name a test case that is not in the list, and then it does not count.
      return t != nullptr && t->CapabilityID == id;
    }
    if (l.TargetType == "requirement") {
      return std::any_of(p.CapabilityRequirements.begin(), p.CapabilityRequirements.end(),
                         [&](auto& cr) { return cr.CapabilityID == id && cr.RequirementID == l.TargetID; });
    }
    return false;
  };
  std::vector<client::Defect> out;
  // The outer loop runs over the defects, not the links. A defect linked both to the capability
  // and to one of its test cases is thus listed once, in the order of the product's list.
  for (const auto& d : p.Defects) {
    if (std::any_of(p.DefectLinks.begin(), p.DefectLinks.end(),
                    [&](const StoredDefectLink& l) { return l.DefectID == d.ID && concerns(l); })) {
      out.push_back(d);
    }
  }
  return Data(out);
}

}  // namespace
}  // namespace structure_endpoints

void AddStructureEndpoints(Router& r) {
  using namespace structure_endpoints;
  // The first placeholder is the product and is not counted by c.param(). In the path that unlinks
  // a requirement, param(0) is the capability and param(1) the requirement. The handlers that
  // change something require the owner role; the GET handlers ask for no role.
  r.Add("POST", "/products/{}/components", createComponent);
  r.Add("PATCH", "/products/{}/components/{}", updateComponent);
  r.Add("DELETE", "/products/{}/components/{}", deleteComponent);
  r.Add("POST", "/products/{}/capabilities", createCapability);
  r.Add("PATCH", "/products/{}/capabilities/{}", updateCapability);
  r.Add("DELETE", "/products/{}/capabilities/{}", deleteCapability);
  r.Add("GET", "/products/{}/capabilities/{}/requirements", capabilityRequirements);
  r.Add("POST", "/products/{}/capabilities/{}/requirements", linkCapabilityRequirement);
  r.Add("DELETE", "/products/{}/capabilities/{}/requirements/{}", unlinkCapabilityRequirement);
  r.Add("GET", "/products/{}/capabilities/{}/test-cases", capabilityTestCases);
  r.Add("GET", "/products/{}/capabilities/{}/defects", capabilityDefects);
}

}  // namespace mock
