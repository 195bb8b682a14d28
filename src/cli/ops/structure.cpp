#include <algorithm>

#include "cli/ops/errors.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {

base::Result<ops::Structure> Session::Structure(Ctx ctx) {
  auto comps = components(ctx);
  if (!comps.ok()) return comps.error();
  auto caps = capabilities(ctx);
  if (!caps.ok()) return caps.error();

  ops::Structure s;
  std::map<std::string, size_t> position;
  for (const auto& c : **comps) {
    position[c.ID] = s.Components.size();
    s.Components.push_back({c.ID, c.Name, c.Description, {}});
  }
  for (const auto& c : **caps) {
    const CapabilityView view{c.ID, c.Name, c.Description};
    // A capability without a component, or of one since deleted, belongs
    // to the product as a whole.
    const auto it = c.ComponentID.empty() ? position.end() : position.find(c.ComponentID);
    if (it == position.end()) {
      s.ProductLevel.push_back(view);
    } else {
      s.Components[it->second].Capabilities.push_back(view);
    }
  }
  return s;
}

base::Result<ComponentView> Session::componentView(Ctx ctx, const std::string& componentID) {
  auto s = Structure(ctx);
  if (!s.ok()) return s.error();
  for (auto& c : s->Components) {
    if (c.ID == componentID) return std::move(c);
  }
  return notFound("component", componentID);
}

base::Result<CapabilityDetail> Session::ShowCapability(Ctx ctx, std::string_view ref) {
  auto cap = findCapability(ctx, ref);
  if (!cap.ok()) return cap.error();
  CapabilityDetail d;
  static_cast<CapabilityView&>(d) = {cap->ID, cap->Name, cap->Description};
  auto component = nameFor(&Session::componentNames, ctx, cap->ComponentID);
  if (!component.ok()) return component.error();
  d.Component = std::move(*component);

  auto links = C.CapabilityRequirementLinks(ctx, ProductID, cap->ID);
  if (!links.ok()) return links.error();
  for (const auto& link : *links) {
    auto r = C.Requirement(ctx, ProductID, link.RequirementID);
    if (!r.ok()) {
      // A requirement deleted since it was linked is left out.
      if (client::IsNotFound(r.error())) continue;
      return r.error();
    }
    auto s = requirementSummary(ctx, *r);
    if (!s.ok()) return s.error();
    d.Requirements.push_back(std::move(*s));
  }
  auto tests = C.CapabilityTestCases(ctx, ProductID, cap->ID);
  if (!tests.ok()) return tests.error();
  auto testSummaries = testCaseSummaries(ctx, *tests);
  if (!testSummaries.ok()) return testSummaries.error();
  d.TestCases = std::move(*testSummaries);
  auto defects = C.CapabilityDefects(ctx, ProductID, cap->ID);
  if (!defects.ok()) return defects.error();
  auto defectList = defectSummaries(ctx, *defects);
  if (!defectList.ok()) return defectList.error();
  d.Defects = std::move(*defectList);
  auto notes = comments(ctx, "capability", cap->ID);
  if (!notes.ok()) return notes.error();
  d.Comments = std::move(*notes);
  return d;
}

}  // namespace ops
