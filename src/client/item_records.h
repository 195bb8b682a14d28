// Records of the backlog and QA items: requirements and tasks,
// constraints, defects, comments, documents, test cases and campaigns.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/product_records.h"

namespace client {

// A document as linked from another item.
struct DocumentRef {
  // A short form of Document: it repeats four of its members and leaves out the body, so a list of
  // links stays small. It is defined ahead of the records that hold vectors of it.
  std::string ID;
  std::string Identifier;
  std::string Title;
  std::string State;

  // Pairs key strings with pointers to members, so code given this list can reach the members of a
  // record without naming them. A new member needs its own entry here, because nothing in the
  // struct derives the list from the declarations.
  static constexpr auto Fields() {
    // id, title and state carry omitempty while identifier does not, so identifier is the one
    // entry listed without that option.
    return json::fields(field("id", &DocumentRef::ID, omitempty), field("identifier", &DocumentRef::Identifier),
                        field("title", &DocumentRef::Title, omitempty), field("state", &DocumentRef::State, omitempty));
  }
};

// Requirements and tasks share one record.
struct Requirement {
  // ID and Identifier are separate strings with separate keys, and the other records refer to
  // items through members ending in ID. Keep the two apart when passing a value on.
  std::string ID;
  std::string Identifier;
  // Numbers and flags have initializers because a default-constructed record would otherwise hold
  // indeterminate values; the strings and the vector start empty by themselves.
  int64_t SequenceNumber = 0;
  std::string ProductID;
  // Kind is what tells the two sorts of item apart. It is a plain string, so the compiler does not
  // catch a misspelt value or a third one.
  std::string Kind;  // "requirement" or "task"
  std::string ParentID;
  std::string CategoryID;
  std::string Title;
  std::string Description;
  std::string DefinitionOfDone;
  std::string StatusID;
  std::string MilestoneID;
  std::string SprintID;
  std::string Estimation;
  // Zero is also the initial value, so the member alone cannot tell a priority of 0 from one that
  // was never filled in.
  int64_t Priority = 0;
  bool IsCoarse = false;
  bool IsActive = false;
  // Times are kept as text here; the record neither parses them nor checks their format.
  std::string CreatedAt;
  std::string UpdatedAt;
  // Holds its own copies of the references, so a later change to a Document object does not show
  // up in them.
  std::vector<DocumentRef> Documents;

  // The keys are string literals independent of the member names: renaming DefinitionOfDone in C++
  // leaves "definition_of_done" as it is, while editing the literal changes the JSON. Documents is
  // the only entry here with omitempty.
  static constexpr auto Fields() {
    return json::fields(
        field("id", &Requirement::ID), field("identifier", &Requirement::Identifier),
        field("sequence_number", &Requirement::SequenceNumber), field("product_id", &Requirement::ProductID),
        field("kind", &Requirement::Kind), field("parent_id", &Requirement::ParentID),
        field("category_id", &Requirement::CategoryID), field("title", &Requirement::Title),
        field("description", &Requirement::Description), field("definition_of_done", &Requirement::DefinitionOfDone),
        field("status_id", &Requirement::StatusID), field("milestone_id", &Requirement::MilestoneID),
        field("sprint_id", &Requirement::SprintID), field("estimation", &Requirement::Estimation),
        field("priority", &Requirement::Priority), field("is_coarse", &Requirement::IsCoarse),
        field("is_active", &Requirement::IsActive), field("created_at", &Requirement::CreatedAt),
        field("updated_at", &Requirement::UpdatedAt), field("documents", &Requirement::Documents, omitempty));
  }
};

// Close to Requirement in layout, but without a status, sprint, estimation or parent. Its progress
// is expressed by ComplianceState instead, so code written for StatusID cannot be reused on it
// unchanged.
struct Constraint {
  std::string ID;
  std::string Identifier;
  std::string ProductID;
  std::string CategoryID;
  int64_t SequenceNumber = 0;
  std::string Title;
  std::string Description;
  std::string ComplianceState;  // "not_assessed", "met" or "violated"
  std::string MilestoneID;
  int64_t Priority = 0;
  std::string CreatedAt;
  std::string UpdatedAt;
  std::vector<DocumentRef> Documents;

  // The list follows the order of the declarations, which makes a forgotten entry easy to spot
  // when a member is added.
  static constexpr auto Fields() {
    return json::fields(field("id", &Constraint::ID), field("identifier", &Constraint::Identifier),
                        field("product_id", &Constraint::ProductID), field("category_id", &Constraint::CategoryID),
                        field("sequence_number", &Constraint::SequenceNumber), field("title", &Constraint::Title),
                        field("description", &Constraint::Description),
                        field("compliance_state", &Constraint::ComplianceState),
                        field("milestone_id", &Constraint::MilestoneID), field("priority", &Constraint::Priority),
                        field("created_at", &Constraint::CreatedAt), field("updated_at", &Constraint::UpdatedAt),
                        field("documents", &Constraint::Documents, omitempty));
  }
};

// Shares the planning members of Requirement, such as status, milestone, sprint and estimation,
// and adds a criticality and an environment. It has no document list, and its links to other items
// are described by DefectLink.
struct Defect {
  std::string ID;
  std::string ProductID;
  std::string Identifier;
  int64_t SequenceNumber = 0;
  std::string Title;
  std::string Description;
  // Criticality and Priority are independent members, one a word and the other a number, and
  // nothing here keeps them in step.
  std::string Criticality;  // "critical", "high", "medium" or "low"
  std::string StatusID;
  std::string MilestoneID;
  std::string SprintID;
  std::string EnvironmentID;
  std::string Estimation;
  int64_t Priority = 0;
  bool IsActive = false;
  std::string CreatedAt;
  std::string UpdatedAt;

  static constexpr auto Fields() {
    return json::fields(field("id", &Defect::ID), field("product_id", &Defect::ProductID),
                        field("identifier", &Defect::Identifier), field("sequence_number", &Defect::SequenceNumber),
                        field("title", &Defect::Title), field("description", &Defect::Description),
                        field("criticality", &Defect::Criticality), field("status_id", &Defect::StatusID),
                        field("milestone_id", &Defect::MilestoneID), field("sprint_id", &Defect::SprintID),
                        field("environment_id", &Defect::EnvironmentID), field("estimation", &Defect::Estimation),
                        field("priority", &Defect::Priority), field("is_active", &Defect::IsActive),
                        field("created_at", &Defect::CreatedAt), field("updated_at", &Defect::UpdatedAt));
  }
};

// One end of a link from a defect. TargetID can only be interpreted together with TargetType,
// since that says which kind of item the ID belongs to. The defect itself is not named in the
// record, so the caller has to remember which one it asked about.
struct DefectLink {
  std::string ID;
  std::string TargetType;  // "test_case" or "requirement"
  std::string TargetID;

  static constexpr auto Fields() {
    return json::fields(field("id", &DefectLink::ID), field("target_type", &DefectLink::TargetType),
                        field("target_id", &DefectLink::TargetID));
  }
};

// Holds the author by ID only and does not name the item commented on, so both the author's name
// and the item must come from elsewhere.
struct Comment {
  std::string ID;
  std::string UserID;
  std::string Body;
  std::string CreatedAt;

  static constexpr auto Fields() {
    return json::fields(field("id", &Comment::ID), field("user_id", &Comment::UserID), field("body", &Comment::Body),
                        field("created_at", &Comment::CreatedAt));
  }
};

// The full record, with the body text included. DocumentRef is the reduced form that other items
// carry.
struct Document {
  std::string ID;
  std::string Identifier;
  std::string ProductID;
  int64_t SequenceNumber = 0;
  std::string Title;
  std::string Body;
  std::string Format;
  std::string State;  // "draft", "current" or "superseded"
  // Refers to another document by ID rather than holding it, so following a chain of replacements
  // takes a lookup for each step.
  std::string SupersededByID;
  std::string ComponentID;
  std::string CapabilityID;
  std::string MilestoneID;
  // A number, not an ID; DocumentRevision has a member of the same name and type.
  int64_t Revision = 0;
  std::string FileName;
  std::string CreatedAt;
  std::string UpdatedAt;

  static constexpr auto Fields() {
    return json::fields(field("id", &Document::ID), field("identifier", &Document::Identifier),
                        field("product_id", &Document::ProductID), field("sequence_number", &Document::SequenceNumber),
                        field("title", &Document::Title), field("body", &Document::Body),
                        field("format", &Document::Format), field("state", &Document::State),
                        field("superseded_by_id", &Document::SupersededByID),
                        field("component_id", &Document::ComponentID), field("capability_id", &Document::CapabilityID),
                        field("milestone_id", &Document::MilestoneID), field("revision", &Document::Revision),
                        field("file_name", &Document::FileName), field("created_at", &Document::CreatedAt),
                        field("updated_at", &Document::UpdatedAt));
  }
};

// The content of a document at one revision: title, format and body, with the user and time. It
// has neither an ID of its own nor the document's, so a revision number means something only next
// to the document it came from.
struct DocumentRevision {
  int64_t Revision = 0;
  std::string Title;
  std::string Format;
  std::string Body;
  std::string UserID;
  std::string CreatedAt;

  static constexpr auto Fields() {
    return json::fields(field("revision", &DocumentRevision::Revision), field("title", &DocumentRevision::Title),
                        field("format", &DocumentRevision::Format), field("body", &DocumentRevision::Body),
                        field("user_id", &DocumentRevision::UserID), field("created_at", &DocumentRevision::CreatedAt));
  }
};

// One entry of DocumentDiff::Lines. Old and New are numbers that both start at 0, while Op and
// Text are free strings that the type does not restrict.
struct DocumentDiffLine {
  std::string Op;
  std::string Text;
  int64_t Old = 0;
  int64_t New = 0;

  static constexpr auto Fields() {
    return json::fields(field("op", &DocumentDiffLine::Op), field("text", &DocumentDiffLine::Text),
                        field("old", &DocumentDiffLine::Old), field("new", &DocumentDiffLine::New));
  }
};

// Holds both revisions by value, bodies included, so a copy of this record copies two full texts
// plus the diff. DocumentRevision and DocumentDiffLine are defined above because members held this
// way need complete types.
struct DocumentDiff {
  DocumentRevision From;
  DocumentRevision To;
  // Title and format changes have flags of their own, next to the diff in Unified and Lines.
  // Nothing in the struct computes them from From and To, so code that fills a diff by hand must
  // set them too.
  bool TitleChanged = false;
  bool FormatChanged = false;
  std::string Unified;
  std::vector<DocumentDiffLine> Lines;

  static constexpr auto Fields() {
    return json::fields(field("from", &DocumentDiff::From), field("to", &DocumentDiff::To),
                        field("title_changed", &DocumentDiff::TitleChanged),
                        field("format_changed", &DocumentDiff::FormatChanged), field("unified", &DocumentDiff::Unified),
                        field("lines", &DocumentDiff::Lines));
  }
};

// An item a document is linked to.
struct LinkedItem {
  // The counterpart of DocumentRef, seen from the document's side. It has no member for the kind
  // of item, so the caller must know that from the context in which it got the list.
  std::string ID;
  std::string Identifier;
  std::string Title;
  std::string TestIdentifier;

  static constexpr auto Fields() {
    // Only test_identifier carries omitempty; the other three entries are listed without it.
    return json::fields(field("id", &LinkedItem::ID), field("identifier", &LinkedItem::Identifier),
                        field("title", &LinkedItem::Title),
                        field("test_identifier", &LinkedItem::TestIdentifier, omitempty));
  }
};

// Unlike the backlog records it has no Identifier, sequence number or product ID, and it is placed
// by component and capability. TestIdentifier is a separate string and must not be taken for ID.
struct TestCase {
  std::string ID;
  std::string ComponentID;
  std::string CapabilityID;
  std::string Title;
  std::string Description;
  std::string ExecutionMode;  // "manual" or "automatic"
  std::string TestIdentifier;
  std::string PyramidLevelID;
  std::vector<DocumentRef> Documents;

  static constexpr auto Fields() {
    return json::fields(field("id", &TestCase::ID), field("component_id", &TestCase::ComponentID),
                        field("capability_id", &TestCase::CapabilityID), field("title", &TestCase::Title),
                        field("description", &TestCase::Description), field("execution_mode", &TestCase::ExecutionMode),
                        field("test_identifier", &TestCase::TestIdentifier),
                        field("pyramid_level_id", &TestCase::PyramidLevelID),
                        field("documents", &TestCase::Documents, omitempty));
  }
};

// The link from a test case to a requirement, as seen from the test case: only the requirement's
// ID is stored, along with the type of the link.
struct TestCaseRequirement {
  std::string RequirementID;
  std::string LinkType;

  static constexpr auto Fields() {
    return json::fields(field("requirement_id", &TestCaseRequirement::RequirementID),
                        field("link_type", &TestCaseRequirement::LinkType));
  }
};

// Describes the campaign alone. Its results are separate CampaignResult records that point back
// through CampaignID, and its totals are in CampaignProgress.
struct Campaign {
  std::string ID;
  std::string Name;
  std::string Description;
  std::string Status;
  std::string StartsAt;
  std::string EndsAt;
  std::string ClosedAt;

  static constexpr auto Fields() {
    return json::fields(field("id", &Campaign::ID), field("name", &Campaign::Name),
                        field("description", &Campaign::Description), field("status", &Campaign::Status),
                        field("starts_at", &Campaign::StartsAt), field("ends_at", &Campaign::EndsAt),
                        field("closed_at", &Campaign::ClosedAt));
  }
};

// Totals keyed by string, so a new key needs no change to the type. The map iterates in key order,
// and reading a missing key with operator[] would insert it with 0; use find or at on a const
// record.
struct CampaignProgress {
  std::map<std::string, int64_t> Counts;
  std::string Verdict;

  static constexpr auto Fields() {
    return json::fields(field("counts", &CampaignProgress::Counts), field("verdict", &CampaignProgress::Verdict));
  }
};

// One test case's result in a campaign and environment.
struct CampaignResult {
  // The ID of the result itself, distinct from the campaign, test case, environment and defect IDs
  // beside it.
  std::string ID;
  std::string CampaignID;
  std::string TestCaseID;
  // TestTitle and EnvironmentName stand next to their IDs so that a result can be shown without
  // looking up either record. Use the IDs for matching, since these are display text.
  std::string TestTitle;
  std::string EnvironmentID;
  std::string EnvironmentName;
  std::string Status;
  std::string DefectID;
  std::string ExecutedAt;

  // The key is "test_title" although the ID next to it uses "test_case_id", so the keys cannot be
  // derived from one another.
  static constexpr auto Fields() {
    return json::fields(
        field("id", &CampaignResult::ID), field("campaign_id", &CampaignResult::CampaignID),
        field("test_case_id", &CampaignResult::TestCaseID), field("test_title", &CampaignResult::TestTitle),
        field("environment_id", &CampaignResult::EnvironmentID),
        field("environment_name", &CampaignResult::EnvironmentName), field("status", &CampaignResult::Status),
        field("defect_id", &CampaignResult::DefectID), field("executed_at", &CampaignResult::ExecutedAt));
  }
};

}  // namespace client
