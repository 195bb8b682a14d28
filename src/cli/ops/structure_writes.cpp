// Creating, changing and deleting components and capabilities, and tracing
// requirements and constraints to capabilities. Each write drops the cached
// lists it changes, so the view read back shows the change.
#include "base/text.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"

namespace ops {
namespace {

// A given name, trimmed; given blank it is refused.
base::Result<std::optional<std::string>> newName(const std::optional<std::string>& name) {
  // An absent name is a success holding an empty optional, which the update calls pass on as "keep
  // the name". So " Web " gives "Web", no name gives an empty optional, and "  " gives an error.
  if (!name) return std::optional<std::string>();
  std::string trimmed(base::TrimSpace(*name));
  if (trimmed.empty()) return base::New("the name cannot be empty");
  return std::optional<std::string>(std::move(trimmed));
}

}  // namespace

base::Result<ComponentView> Session::CreateComponent(Ctx ctx, const NewComponent& in) {
  const std::string name(base::TrimSpace(in.Name));
  if (name.empty()) return base::New("a name is required");
  auto created = C.CreateComponent(ctx, ProductID, {.Name = name, .Description = in.Description});
  if (!created.ok()) return created.error();
  // Must come before the view is read: componentView searches the session's lists, and a component
  // list loaded earlier would lack the new ID and give a "not found" error after a successful
  // creation.
  forget({"components"});
  return componentView(ctx, created->ID);
}

base::Result<ComponentView> Session::UpdateComponent(Ctx ctx, const ComponentChange& in) {
  // This check and the one on the name need no request, so they come before the reference is
  // looked up.
  if (!in.Name && !in.Description) return base::New("nothing to change: give a new name or description");
  auto name = newName(in.Name);
  if (!name.ok()) return name.error();
  auto component = findComponent(ctx, in.Ref);
  if (!component.ok()) return component.error();
  // Absent fields stay absent in the request. A description that is present but empty is sent as
  // it is, which clears the text.
  auto updated = C.UpdateComponent(ctx, ProductID, component->ID, {.Name = *name, .Description = in.Description});
  if (!updated.ok()) return updated.error();
  forget({"components"});
  return componentView(ctx, component->ID);
}

base::Result<Ref> Session::DeleteComponent(Ctx ctx, std::string_view ref) {
  auto component = findComponent(ctx, ref);
  if (!component.ok()) return component.error();
  if (base::Error e = C.DeleteComponent(ctx, ProductID, component->ID)) return e;
  // The service keeps the component's capabilities, now without one.
  forget({"components", "capabilities"});
  return Ref{component->ID, "", component->Name};
}

base::Result<CapabilityDetail> Session::CreateCapability(Ctx ctx, const NewCapability& in) {
  const std::string name(base::TrimSpace(in.Name));
  if (name.empty()) return base::New("a name is required");
  client::CapabilityWrite body{.Name = name, .Description = in.Description};
  // A blank component leaves ComponentID unset, for a product-level capability. Otherwise it is
  // resolved before the creation, so a wrong reference creates nothing.
  if (!base::TrimSpace(in.Component).empty()) {
    auto component = findComponent(ctx, in.Component);
    if (!component.ok()) return component.error();
    body.ComponentID = component->ID;
  }
  auto created = C.CreateCapability(ctx, ProductID, body);
  if (!created.ok()) return created.error();
  forget({"capabilities"});
  return ShowCapability(ctx, created->ID);
}

base::Result<CapabilityDetail> Session::UpdateCapability(Ctx ctx, const CapabilityChange& in) {
  if (!in.Name && !in.Component && !in.Description) {
    return base::New("nothing to change: give a new name, component or description");
  }
  auto name = newName(in.Name);
  if (!name.ok()) return name.error();
  auto capability = findCapability(ctx, in.Ref);
  if (!capability.ok()) return capability.error();
  client::CapabilityWrite body{.Name = *name, .Description = in.Description};
  if (in.Component) {
    // Three cases: no component given leaves ComponentID unset and the capability where it is; a
    // blank one sends an empty ID, which makes it product-level; "Payments" sends the ID found for
    // that name. Presence must be tested before blankness to keep the first two apart.
    body.ComponentID = std::string();
    if (!base::TrimSpace(*in.Component).empty()) {
      auto component = findComponent(ctx, *in.Component);
      if (!component.ok()) return component.error();
      body.ComponentID = component->ID;
    }
  }
  auto updated = C.UpdateCapability(ctx, ProductID, capability->ID, body);
  if (!updated.ok()) return updated.error();
  forget({"capabilities"});
  return ShowCapability(ctx, capability->ID);
}

base::Result<Ref> Session::DeleteCapability(Ctx ctx, std::string_view ref) {
  auto capability = findCapability(ctx, ref);
  if (!capability.ok()) return capability.error();
  if (base::Error e = C.DeleteCapability(ctx, ProductID, capability->ID)) return e;
  // The component list holds no capabilities, so it can stay cached.
  forget({"capabilities"});
  return Ref{capability->ID, "", capability->Name};
}

// Works in two passes. The first resolves and checks every item, so a bad third item is reported
// before the first two are linked. Unlinking goes through the same checks, so there too an item
// must exist.
base::Result<CapabilityDetail> Session::LinkCapability(Ctx ctx, const CapabilityLinks& in) {
  if (in.Items.empty()) return base::New("name at least one requirement or constraint, e.g. FR-12");
  auto capability = findCapability(ctx, in.Capability);
  if (!capability.ok()) return capability.error();

  std::vector<linkTarget> targets;
  for (const std::string& item : in.Items) {
    const std::string trimmed(base::TrimSpace(item));
    // Only identifiers are accepted here, not the names or IDs that the capability reference
    // allows.
    if (!IsIdentifier(trimmed)) return base::New(base::Quote(trimmed) + " is not an identifier like FR-12 or AC-3");
    auto target = requirementOrConstraint(ctx, trimmed);
    if (!target.ok()) return target.error();
    // The lookup has two levels: an error means that it failed, an empty result that it worked but
    // found nothing.
    if (!*target) return notFound("requirement or constraint", trimmed);
    if ((*target)->Task) {
      return base::New((*target)->Identifier + " is a task; only requirements and constraints link to capabilities");
    }
    targets.push_back(**target);
  }

  const std::string& id = capability->ID;
  for (const linkTarget& t : targets) {
    base::Error e;
    // Mind the order of the IDs: the constraint calls take the constraint first, the requirement
    // calls the capability first. Both are strings, so a swap would compile.
    if (t.Type == "constraint") {
      e = in.Unlink ? C.UnlinkConstraintCapability(ctx, ProductID, t.ID, id)
                    : C.LinkConstraintCapability(ctx, ProductID, t.ID, id);
    } else {
      e = in.Unlink ? C.UnlinkCapabilityRequirement(ctx, ProductID, id, t.ID)
                    : C.LinkCapabilityRequirement(ctx, ProductID, id, t.ID);
    }
    // Stops at the first error; links already changed in this loop stay changed.
    if (e) return e;
  }
  // No cached list is dropped, because links are not part of the component or capability lists;
  // ShowCapability asks the client for them each time.
  return ShowCapability(ctx, id);
}

}  // namespace ops
