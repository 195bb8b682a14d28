/*
 * Joins the product's components and capabilities into one tree, and gathers everything shown
 * about a single capability. Both jobs start their independent fetches at once and build the
 * result only from the ones that succeeded. The lists come through the session's shared lookups,
 * while links, linked requirements, test cases and defects are asked of the client directly. An
 * error in any part is returned in place of a partial result, except that a linked requirement
 * that no longer exists is skipped.
 */
#include <algorithm>

#include "base/concurrently.h"
#include "cli/ops/errors.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {

base::Result<ops::Structure> Session::Structure(Ctx ctx) {
  Shared<std::vector<client::Component>> comps;
  Shared<std::vector<client::Capability>> caps;
  if (base::Error e = base::Concurrently({[&] { return base::Store(components(ctx), comps); },
                                          [&] { return base::Store(capabilities(ctx), caps); }})) {
    return e;
  }

  // Qualified because inside Session the plain name means this method.
  ops::Structure s;
  // Holds indexes rather than pointers, since the vector may move its elements as it grows.
  std::map<std::string, size_t> position;
  for (const auto& c : *comps) {
    position[c.ID] = s.Components.size();
    s.Components.push_back({c.ID, c.Name, c.Description, {}});
  }
  for (const auto& c : *caps) {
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

// Matches the exact ID only, not a name. The tree was built for this call, so the match can be
// moved out of it.
base::Result<ComponentView> Session::componentView(Ctx ctx, const std::string& componentID) {
  auto s = Structure(ctx);
  if (!s.ok()) return s.error();
  for (auto& c : s->Components) {
    if (c.ID == componentID) return std::move(c);
  }
  return notFound("component", componentID);
}

base::Result<CapabilityDetail> Session::ShowCapability(Ctx ctx, std::string_view ref) {
  // The lists are loaded while the reference is being resolved, so the parts below find them
  // ready.
  auto cap = fetchAlongside<client::Capability>(
      ctx, [&] { return findCapability(ctx, ref); },
      {Lookup::Components, Lookup::Statuses, Lookup::Categories, Lookup::Sprints, Lookup::Members, Lookup::Pyramid,
       Lookup::Environments});
  if (!cap.ok()) return cap.error();
  CapabilityDetail d;
  // Fills only the inherited fields; the parts below add the rest.
  static_cast<CapabilityView&>(d) = {cap->ID, cap->Name, cap->Description};
  // Each part writes a different field of the detail, so they need no lock between them.
  base::Error e = base::Concurrently({
      [&] { return base::Store(nameFor(&Session::componentNames, ctx, cap->ComponentID), d.Component); },
      [&] { return linkedRequirements(ctx, cap->ID, d.Requirements); },
      [&] { return storeSummaries(ctx, C.CapabilityTestCases(ctx, ProductID, cap->ID), d.TestCases); },
      [&] { return storeSummaries(ctx, C.CapabilityDefects(ctx, ProductID, cap->ID), d.Defects); },
      [&] { return base::Store(comments(ctx, "capability", cap->ID), d.Comments); },
  });
  if (e) return e;
  return d;
}

// Appends in the order of the links, and only after every load has succeeded; on an error the
// output is left as it was.
base::Error Session::linkedRequirements(Ctx ctx, const std::string& capabilityID,
                                        std::vector<RequirementSummary>& out) {
  auto links = C.CapabilityRequirementLinks(ctx, ProductID, capabilityID);
  if (!links.ok()) return links.error();
  // Each link's requirement at once; a requirement deleted since it was
  // linked is left out.
  std::vector<std::optional<RequirementSummary>> found(links->size());
  std::vector<std::function<base::Error()>> loads;
  for (size_t i = 0; i < links->size(); ++i) {
    // The index is copied because the loop has ended by the time this runs. Each load writes only
    // its own slot.
    loads.push_back([&, i] {
      auto r = C.Requirement(ctx, ProductID, (*links)[i].RequirementID);
      if (!r.ok()) return client::IsNotFound(r.error()) ? base::Error() : r.error();
      auto s = requirementSummary(ctx, *r);
      if (!s.ok()) return s.error();
      found[i] = std::move(*s);
      return base::Error();
    });
  }
  if (base::Error e = base::Concurrently(std::move(loads))) return e;
  // With three links and the second requirement deleted, the first and third are appended.
  for (auto& s : found) {
    if (s) out.push_back(std::move(*s));
  }
  return base::Error();
}

}  // namespace ops
