// The inputs of the writes to the backlog, comments and constraints. The
// MCP write tools take the same records, so their keys and descriptions
// are the tools' input schemas. A std::optional field of a change record
// tells "keep the value" (absent) from "set it" (present, even empty).
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "json/record.h"

namespace ops {

using json::field;
using json::omitempty;

// A status change names one item and the workflow status it should get. Ref and Status are
// declared without omitempty, which is what makes both required in the schema; an empty text still
// passes that requirement, so validate() is there for the blank ones.
struct StatusChange {
  std::string Ref;
  std::string Status;
  // The kind the item must have: "" for a requirement or task, or "task".
  // Set by the command, never read from JSON.
  std::string Kind;

  // The reference and then the status must not be blank.
  base::Error validate() const;

  // Kind is left out of this list on purpose. Only listed fields become schema keys, so adding it
  // here would turn a switch of the command into an input of the MCP tool.
  static constexpr auto Fields() {
    return json::fields(
        field("ref", &StatusChange::Ref, "the item: identifier (FR-12) or ID; for defects the short ID or ID"),
        field("status", &StatusChange::Status,
              "status name as shown by the workflow, e.g. In Progress (case-insensitive)"));
  }
};

// Every field is a plain string, so a key left out and an empty text read the same: both ask for
// the default, where the field has one. An empty Kind, for example, means a task. That works for a
// new item, which has no earlier value to keep.
struct NewBacklogItem {
  std::string Kind, Title, Category, Parent, Status, Description, DefinitionOfDone;

  // The order of this list is the order of the keys in the schema and in encoded JSON. The title
  // alone lacks omitempty, so {"title":"Export"} is a complete input.
  static constexpr auto Fields() {
    return json::fields(
        field("kind", &NewBacklogItem::Kind, omitempty, "task (default) or requirement"),
        field("title", &NewBacklogItem::Title, "short title"),
        field("category", &NewBacklogItem::Category, omitempty,
              "category prefix (e.g. MT) or name; omit for the product's default category of that kind"),
        field("parent", &NewBacklogItem::Parent, omitempty,
              "identifier of the requirement this item refines, e.g. FR-12"),
        field("status", &NewBacklogItem::Status, omitempty, "initial status name; omit for the default"),
        field("description", &NewBacklogItem::Description, omitempty, "Markdown description"),
        field("definition_of_done", &NewBacklogItem::DefinitionOfDone, omitempty, "Markdown definition of done"));
  }
};

// A defect needs no more than a title. TestCase and Requirement hold references as the caller
// wrote them, in one of the forms their descriptions allow, not resolved IDs.
struct NewDefect {
  std::string Title, Description, Criticality, Status, TestCase, Requirement;

  static constexpr auto Fields() {
    return json::fields(
        field("title", &NewDefect::Title, "short summary of the bug"),
        field("description", &NewDefect::Description, omitempty,
              "Markdown description: steps to reproduce, expected and actual behaviour"),
        field("criticality", &NewDefect::Criticality, omitempty, "critical, high, medium (default) or low"),
        field("status", &NewDefect::Status, omitempty, "initial status name; omit for the default"),
        field("test_case", &NewDefect::TestCase, omitempty,
              "test case that reveals the defect: test identifier, short ID or ID"),
        field("requirement", &NewDefect::Requirement, omitempty,
              "requirement or task the defect violates, e.g. FR-12"));
  }
};

// Type is optional because an identifier such as FR-12 already tells what it names. A short ID, an
// ID or a name does not, so those refs need the type beside them.
struct NewComment {
  std::string Ref, Type, Body;

  static constexpr auto Fields() {
    return json::fields(
        field("ref", &NewComment::Ref,
              "what to comment on: identifier (FR-12, AC-3) or, with type, a short ID, ID or name"),
        field("type", &NewComment::Type, omitempty,
              "requirement, task, constraint, defect, test_case, capability or component; may be omitted for "
              "identifiers like FR-12"),
        field("body", &NewComment::Body, "Markdown comment text"));
  }
};

// Plain strings suffice here, unlike in ConstraintChange: a new constraint has no value to keep,
// so empty can stand for the default.
struct NewConstraint {
  std::string Title, Category, Description, Compliance;

  static constexpr auto Fields() {
    return json::fields(
        field("title", &NewConstraint::Title, "the rule, as a short statement"),
        field("category", &NewConstraint::Category, omitempty,
              "constraint category prefix (e.g. AC) or name; omit for the product's default"),
        field("description", &NewConstraint::Description, omitempty, "Markdown description"),
        field("compliance", &NewConstraint::Compliance, omitempty, "not_assessed (default), met or violated"));
  }
};

struct ConstraintChange {
  std::string Ref;
  // These three states matter: absent or null keeps the value, an empty text is a new value, and
  // other text replaces the old one. {"ref":"AC-3","description":""} clears the description and
  // leaves title, category and compliance alone. Plain strings would lose the difference between
  // the first two.
  std::optional<std::string> Title, Category, Description, Compliance;

  // On an optional field omitempty drops the key only when there is no value; a present empty text
  // is still written. It also keeps the field out of the required keys, which leaves the ref as
  // the one a change must give.
  static constexpr auto Fields() {
    return json::fields(
        field("ref", &ConstraintChange::Ref, "the constraint: identifier (AC-3) or ID"),
        field("title", &ConstraintChange::Title, omitempty, "new title"),
        field("category", &ConstraintChange::Category, omitempty,
              "new category prefix or name; the identifier changes with it"),
        field("description", &ConstraintChange::Description, omitempty, "new Markdown description; empty clears it"),
        field("compliance", &ConstraintChange::Compliance, omitempty, "not_assessed, met or violated (FR-037)"));
  }
};

}  // namespace ops
