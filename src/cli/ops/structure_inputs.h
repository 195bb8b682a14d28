// The inputs of the component and capability writes; the MCP structure
// tools take the same records as their input schemas. In the change
// records an absent field keeps the value and a present one, even empty,
// sets it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.h"

namespace ops {

using json::field;
using json::omitempty;

struct NewComponent {
  std::string Name, Description;

  static constexpr auto Fields() {
    return json::fields(field("name", &NewComponent::Name, "component name, unique in the product"),
                        field("description", &NewComponent::Description, omitempty, "Markdown description"));
  }
};

struct ComponentChange {
  std::string Ref;
  std::optional<std::string> Name, Description;

  static constexpr auto Fields() {
    return json::fields(
        field("ref", &ComponentChange::Ref, "the component: name or ID"),
        field("name", &ComponentChange::Name, omitempty, "new name"),
        field("description", &ComponentChange::Description, omitempty, "new Markdown description; empty clears it"));
  }
};

struct NewCapability {
  std::string Name, Component, Description;

  static constexpr auto Fields() {
    return json::fields(field("name", &NewCapability::Name, "capability name, unique in the product"),
                        field("component", &NewCapability::Component, omitempty,
                              "component (name or ID) the capability belongs to; omit for a product-level capability"),
                        field("description", &NewCapability::Description, omitempty, "Markdown description"));
  }
};

struct CapabilityChange {
  std::string Ref;
  std::optional<std::string> Name, Component, Description;

  static constexpr auto Fields() {
    return json::fields(
        field("ref", &CapabilityChange::Ref, "the capability: name or ID"),
        field("name", &CapabilityChange::Name, omitempty, "new name"),
        field("component", &CapabilityChange::Component, omitempty,
              "component (name or ID) to move it to; empty makes it a product-level capability"),
        field("description", &CapabilityChange::Description, omitempty, "new Markdown description; empty clears it"));
  }
};

struct CapabilityLinks {
  std::string Capability;
  std::vector<std::string> Items;
  // Remove the links instead of adding them; set by the tool or command,
  // never read from JSON.
  bool Unlink = false;

  static constexpr auto Fields() {
    return json::fields(
        field("capability", &CapabilityLinks::Capability, "the capability: name or ID"),
        field("items", &CapabilityLinks::Items, "identifiers of requirements (FR-12) and constraints (AC-3)"));
  }
};

}  // namespace ops
