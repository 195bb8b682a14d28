// The inputs of the document writes; the MCP document tools take the same
// records as their input schemas. In DocumentChange an absent field keeps
// the document's value and a present one, even empty, sets it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.h"

namespace ops {

using json::field;
using json::omitempty;

struct NewDocument {
  std::string Title, Body, Format, State, Component, Capability, Milestone, SupersededBy;

  static constexpr auto Fields() {
    return json::fields(
        field("title", &NewDocument::Title, "document title"),
        field("body", &NewDocument::Body, omitempty,
              "the content, stored byte for byte: Markdown for the markdown format, the schema or protocol text "
              "itself otherwise"),
        field("format", &NewDocument::Format, omitempty,
              "markdown (default), text, json, yaml, xml, proto, sql or graphql"),
        field("state", &NewDocument::State, omitempty,
              "draft (default), current or superseded; only current documents are binding"),
        field("component", &NewDocument::Component, omitempty, "component the document belongs to (name or ID)"),
        field("capability", &NewDocument::Capability, omitempty,
              "capability the document belongs to (name or ID); not together with component"),
        field("milestone", &NewDocument::Milestone, omitempty, "milestone (name or ID)"),
        field("superseded_by", &NewDocument::SupersededBy, omitempty,
              "for a superseded document: the document replacing it, e.g. DOC-4"));
  }
};

struct DocumentChange {
  std::string Ref;
  std::optional<std::string> Title, Body, Format, State, Component, Capability, Milestone, SupersededBy;

  static constexpr auto Fields() {
    return json::fields(
        field("ref", &DocumentChange::Ref, "the document, e.g. DOC-3"),
        field("title", &DocumentChange::Title, omitempty, "new title"),
        field("body", &DocumentChange::Body, omitempty, "new content, replacing the whole body"),
        field("format", &DocumentChange::Format, omitempty, "new format"),
        field("state", &DocumentChange::State, omitempty, "new state: draft, current or superseded"),
        field("component", &DocumentChange::Component, omitempty, "component (name or ID); empty clears it"),
        field("capability", &DocumentChange::Capability, omitempty, "capability (name or ID); empty clears it"),
        field("milestone", &DocumentChange::Milestone, omitempty, "milestone (name or ID); empty clears it"),
        field("superseded_by", &DocumentChange::SupersededBy, omitempty,
              "the replacing document, e.g. DOC-4; empty clears it"));
  }
};

struct DocumentLinks {
  std::string Document;
  std::vector<std::string> Items;
  // Remove the links instead of adding them; set by the tool or command,
  // never read from JSON.
  bool Unlink = false;

  static constexpr auto Fields() {
    return json::fields(field("document", &DocumentLinks::Document, "the document, e.g. DOC-3"),
                        field("items", &DocumentLinks::Items,
                              "requirements and constraints by identifier (FR-12, SC-3), test cases by test "
                              "identifier, short ID or ID"));
  }
};

struct RestoreRevision {
  std::string Ref;
  int64_t Revision = 0;

  static constexpr auto Fields() {
    return json::fields(field("ref", &RestoreRevision::Ref, "the document, e.g. DOC-3"),
                        field("revision", &RestoreRevision::Revision,
                              "the revision whose content becomes current again, as a new revision"));
  }
};

// Where a document write places the document: each ID absent (unchanged),
// empty (cleared) or set.
struct Placement {
  std::optional<std::string> ComponentID, CapabilityID, MilestoneID;
};

}  // namespace ops
