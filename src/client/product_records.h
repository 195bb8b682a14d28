// Records of the service's identity, products and lookup lists.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.h"

namespace client {

using json::field;
using json::omitempty;

struct ServerVersion {
  std::string Version;
  // Numbers and flags in these records start at 0 or false because, unlike the strings, they would
  // otherwise hold an indeterminate value in a default-initialised record.
  int64_t APILevel = 0;

  // Pairs each JSON key with the member that holds its value, as every record below does. The key
  // is spelled out, so renaming a member leaves the JSON name alone, and a new member has no key
  // until it is listed here. Being static, the table adds nothing to the size of a record.
  static constexpr auto Fields() {
    return json::fields(field("version", &ServerVersion::Version), field("api_level", &ServerVersion::APILevel));
  }
};

// Restrictions of the token in use. Products absent means all products,
// an empty list none.
struct TokenRestriction {
  std::vector<std::string> Scopes;
  std::string RoleCap;
  // Test has_value() before looking at the contents: falling back to an empty list with value_or
  // would turn "all products" into "none".
  std::optional<std::vector<std::string>> Products;

  static constexpr auto Fields() {
    return json::fields(field("scopes", &TokenRestriction::Scopes), field("role_cap", &TokenRestriction::RoleCap),
                        field("products", &TokenRestriction::Products));
  }
};

struct User {
  std::string ID;
  std::string Username;
  std::string Email;
  std::string DisplayName;
  bool IsAdmin = false;
  // A plain string, unrelated in type to the Status record declared below; inside User the bare
  // name means this member.
  std::string Status;
  std::optional<TokenRestriction> Token;  // absent for an unrestricted token

  static constexpr auto Fields() {
    return json::fields(field("id", &User::ID), field("username", &User::Username), field("email", &User::Email),
                        field("display_name", &User::DisplayName), field("is_admin", &User::IsAdmin),
                        field("status", &User::Status), field("token", &User::Token, omitempty));
  }
};

struct Product {
  std::string ID;
  std::string Name;
  std::string Description;
  std::string EstimationMode;
  std::string WorkflowMode;
  // Both times are held as text; the record neither parses nor checks them.
  std::string CreatedAt;
  std::string UpdatedAt;

  static constexpr auto Fields() {
    return json::fields(field("id", &Product::ID), field("name", &Product::Name),
                        field("description", &Product::Description), field("estimation_mode", &Product::EstimationMode),
                        field("workflow_mode", &Product::WorkflowMode), field("created_at", &Product::CreatedAt),
                        field("updated_at", &Product::UpdatedAt));
  }
};

struct Status {
  std::string ID;
  // Categories differ here by having a "task" type of their own: for a task, look for
  // "requirement" among the statuses but "task" among the categories.
  std::string EntityType;  // "requirement" (requirements and tasks) or "defect"
  std::string Name;
  int64_t Position = 0;
  // The three flags are independent values. Nothing in the record rules out a combination, so code
  // that relies on one flag should not infer it from another.
  bool IsDefault = false;
  bool IsClosed = false;
  bool IsActive = false;

  static constexpr auto Fields() {
    return json::fields(field("id", &Status::ID), field("entity_type", &Status::EntityType),
                        field("name", &Status::Name), field("position", &Status::Position),
                        field("is_default", &Status::IsDefault), field("is_closed", &Status::IsClosed),
                        field("is_active", &Status::IsActive));
  }
};

struct Category {
  std::string ID;
  std::string EntityType;  // "requirement", "task" or "constraint"
  std::string Name;
  std::string Prefix;
  int64_t Position = 0;

  static constexpr auto Fields() {
    return json::fields(field("id", &Category::ID), field("entity_type", &Category::EntityType),
                        field("name", &Category::Name), field("prefix", &Category::Prefix),
                        field("position", &Category::Position));
  }
};

// Carries no ID of its own: the key is "user_id", not "id" as in User, so the two records cannot
// be read from the same JSON object shape.
struct Member {
  std::string UserID;
  std::string Username;
  std::string Role;

  static constexpr auto Fields() {
    return json::fields(field("user_id", &Member::UserID), field("username", &Member::Username),
                        field("role", &Member::Role));
  }
};

struct Sprint {
  std::string ID;
  std::string Name;
  // Hides the Status record within this struct, where that type has to be written client::Status.
  std::string Status;
  // Both dates are plain text, so an empty string is the only way the record can show a missing
  // one.
  std::string StartDate;
  std::string EndDate;

  static constexpr auto Fields() {
    return json::fields(field("id", &Sprint::ID), field("name", &Sprint::Name), field("status", &Sprint::Status),
                        field("start_date", &Sprint::StartDate), field("end_date", &Sprint::EndDate));
  }
};

struct Milestone {
  std::string ID;
  std::string Name;
  std::string Type;
  std::string DueDate;

  static constexpr auto Fields() {
    return json::fields(field("id", &Milestone::ID), field("name", &Milestone::Name), field("type", &Milestone::Type),
                        field("due_date", &Milestone::DueDate));
  }
};

// Levels are held flat: a level names its parent by ID instead of containing its children, so code
// that needs the tree has to build it from the whole list.
struct PyramidLevel {
  std::string ID;
  std::string ParentID;
  std::string Name;

  static constexpr auto Fields() {
    return json::fields(field("id", &PyramidLevel::ID), field("parent_id", &PyramidLevel::ParentID),
                        field("name", &PyramidLevel::Name));
  }
};

struct RuntimeEnvironment {
  std::string ID;
  std::string Name;

  static constexpr auto Fields() {
    return json::fields(field("id", &RuntimeEnvironment::ID), field("name", &RuntimeEnvironment::Name));
  }
};

struct Component {
  std::string ID;
  std::string Name;
  std::string Description;
  // A string rather than an optional, so the record cannot tell an absent milestone from an empty
  // one.
  std::string MilestoneID;

  static constexpr auto Fields() {
    return json::fields(field("id", &Component::ID), field("name", &Component::Name),
                        field("description", &Component::Description), field("milestone_id", &Component::MilestoneID));
  }
};

struct Capability {
  std::string ID;
  // Test this with empty() before looking up a component, since a product-level capability has
  // none to find.
  std::string ComponentID;  // empty for a product-level capability
  std::string Name;
  std::string Description;
  std::string MilestoneID;

  static constexpr auto Fields() {
    return json::fields(field("id", &Capability::ID), field("component_id", &Capability::ComponentID),
                        field("name", &Capability::Name), field("description", &Capability::Description),
                        field("milestone_id", &Capability::MilestoneID));
  }
};

// Describes an object with a single key, such as {"capability_id": "c1"}, and not a bare ID
// string; a list of links is therefore a list of objects.
struct CapabilityLink {
  std::string CapabilityID;
  static constexpr auto Fields() { return json::fields(field("capability_id", &CapabilityLink::CapabilityID)); }
};

struct RequirementLink {
  std::string RequirementID;
  static constexpr auto Fields() { return json::fields(field("requirement_id", &RequirementLink::RequirementID)); }
};

// Holds only the user's ID; a name to display has to come from another record, such as Member,
// which has both UserID and Username.
struct Assignment {
  std::string UserID;
  static constexpr auto Fields() { return json::fields(field("user_id", &Assignment::UserID)); }
};

// Has the same two keys as RuntimeEnvironment but is a separate type, so the compiler keeps the
// two from being passed for each other.
struct NamedRef {
  std::string ID;
  std::string Name;
  static constexpr auto Fields() { return json::fields(field("id", &NamedRef::ID), field("name", &NamedRef::Name)); }
};

}  // namespace client
