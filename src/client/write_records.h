// Bodies the client sends. Fields of the patch records are optional: an
// absent field is not sent, a present one is sent even when empty, which
// clears the field on the service.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/product_records.h"

namespace client {

using OptionalText = std::optional<std::string>;

// Members are plain strings, so an empty one means "not given" and its key is left out. The title
// is the exception: it is written even when empty, so the caller has to fill it in.
struct RequirementCreate {
  std::string Kind, ParentID, CategoryID, Title, Description, DefinitionOfDone, StatusID;

  // Pairs each JSON key with the member that holds its value. A member added to the struct is not
  // sent until it has an entry here as well.
  static constexpr auto Fields() {
    return json::fields(
        field("kind", &RequirementCreate::Kind, omitempty), field("parent_id", &RequirementCreate::ParentID, omitempty),
        field("category_id", &RequirementCreate::CategoryID, omitempty), field("title", &RequirementCreate::Title),
        field("description", &RequirementCreate::Description, omitempty),
        field("definition_of_done", &RequirementCreate::DefinitionOfDone, omitempty),
        field("status_id", &RequirementCreate::StatusID, omitempty));
  }
};

struct RequirementPatch {
  OptionalText StatusID;
  // Optional so that three cases stay apart: nullopt leaves the flag as it is, while true and
  // false are both values to send. A plain bool could not tell "set to false" from "not
  // mentioned".
  std::optional<bool> IsActive;

  static constexpr auto Fields() {
    return json::fields(field("status_id", &RequirementPatch::StatusID, omitempty),
                        field("is_active", &RequirementPatch::IsActive, omitempty));
  }
};

struct ConstraintCreate {
  std::string CategoryID, Title, Description, ComplianceState;

  static constexpr auto Fields() {
    return json::fields(field("category_id", &ConstraintCreate::CategoryID, omitempty),
                        field("title", &ConstraintCreate::Title),
                        field("description", &ConstraintCreate::Description, omitempty),
                        field("compliance_state", &ConstraintCreate::ComplianceState, omitempty));
  }
};

// Covers the same four keys as ConstraintCreate, but here the title carries omitempty too: a patch
// that changes only the description must not send a title. Title = "" still sends "title": "",
// whereas nullopt sends nothing.
struct ConstraintPatch {
  OptionalText CategoryID, Title, Description, ComplianceState;

  static constexpr auto Fields() {
    return json::fields(field("category_id", &ConstraintPatch::CategoryID, omitempty),
                        field("title", &ConstraintPatch::Title, omitempty),
                        field("description", &ConstraintPatch::Description, omitempty),
                        field("compliance_state", &ConstraintPatch::ComplianceState, omitempty));
  }
};

// Only the title is certain to be in the body; with nothing else set, the object has that single
// key.
struct DefectCreate {
  std::string Title, Description, Criticality, StatusID, EnvironmentID;

  static constexpr auto Fields() {
    return json::fields(field("title", &DefectCreate::Title),
                        field("description", &DefectCreate::Description, omitempty),
                        field("criticality", &DefectCreate::Criticality, omitempty),
                        field("status_id", &DefectCreate::StatusID, omitempty),
                        field("environment_id", &DefectCreate::EnvironmentID, omitempty));
  }
};

// The status is the one thing this patch can change.
struct DefectPatch {
  OptionalText StatusID;
  static constexpr auto Fields() { return json::fields(field("status_id", &DefectPatch::StatusID, omitempty)); }
};

// Used for creating and changing a component.
struct ComponentWrite {
  // Both members are optional because one struct serves both uses. Nothing here forces a name into
  // the body, so code that creates a component has to set Name itself.
  OptionalText Name, Description;

  static constexpr auto Fields() {
    return json::fields(field("name", &ComponentWrite::Name, omitempty),
                        field("description", &ComponentWrite::Description, omitempty));
  }
};

// Used for creating and changing a capability; an empty ComponentID makes
// it product-level.
struct CapabilityWrite {
  // For a change, ComponentID = "" and nullopt differ: the first sends an empty component_id and
  // detaches the capability from its component, the second leaves the link alone. Testing the
  // string for emptiness before setting the member would lose that difference.
  OptionalText Name, Description, ComponentID;

  static constexpr auto Fields() {
    return json::fields(field("name", &CapabilityWrite::Name, omitempty),
                        field("description", &CapabilityWrite::Description, omitempty),
                        field("component_id", &CapabilityWrite::ComponentID, omitempty));
  }
};

// An empty link such as MilestoneID is dropped here, unlike in DocumentPatch, where a present
// empty string is sent. A new document thus simply starts without the links that were not given.
struct DocumentCreate {
  std::string Title, Body, Format, State, SupersededByID, ComponentID, CapabilityID, MilestoneID;

  static constexpr auto Fields() {
    return json::fields(field("title", &DocumentCreate::Title), field("body", &DocumentCreate::Body, omitempty),
                        field("format", &DocumentCreate::Format, omitempty),
                        field("state", &DocumentCreate::State, omitempty),
                        field("superseded_by_id", &DocumentCreate::SupersededByID, omitempty),
                        field("component_id", &DocumentCreate::ComponentID, omitempty),
                        field("capability_id", &DocumentCreate::CapabilityID, omitempty),
                        field("milestone_id", &DocumentCreate::MilestoneID, omitempty));
  }
};

// Has the same eight keys as DocumentCreate, so a field added to one usually concerns the other.
// To remove a document from its milestone, set MilestoneID to ""; leaving it nullopt keeps the
// milestone.
struct DocumentPatch {
  OptionalText Title, Body, Format, State, SupersededByID, ComponentID, CapabilityID, MilestoneID;

  static constexpr auto Fields() {
    return json::fields(
        field("title", &DocumentPatch::Title, omitempty), field("body", &DocumentPatch::Body, omitempty),
        field("format", &DocumentPatch::Format, omitempty), field("state", &DocumentPatch::State, omitempty),
        field("superseded_by_id", &DocumentPatch::SupersededByID, omitempty),
        field("component_id", &DocumentPatch::ComponentID, omitempty),
        field("capability_id", &DocumentPatch::CapabilityID, omitempty),
        field("milestone_id", &DocumentPatch::MilestoneID, omitempty));
  }
};

// Two keys are written whatever they hold, title and execution_mode. An unset ExecutionMode
// therefore goes out as an empty string and is not left for the service to notice as missing.
struct TestCaseCreate {
  std::string Title, Description, ExecutionMode, TestIdentifier, CapabilityID, ComponentID, PyramidLevelID;

  static constexpr auto Fields() {
    return json::fields(field("title", &TestCaseCreate::Title),
                        field("description", &TestCaseCreate::Description, omitempty),
                        field("execution_mode", &TestCaseCreate::ExecutionMode),
                        field("test_identifier", &TestCaseCreate::TestIdentifier, omitempty),
                        field("capability_id", &TestCaseCreate::CapabilityID, omitempty),
                        field("component_id", &TestCaseCreate::ComponentID, omitempty),
                        field("pyramid_level_id", &TestCaseCreate::PyramidLevelID, omitempty));
  }
};

// Changes only where the test case belongs. Moving it from a component to a capability takes both
// members: ComponentID = "" to clear the old link and CapabilityID with the new ID.
struct TestCasePatch {
  OptionalText ComponentID, CapabilityID;

  static constexpr auto Fields() {
    return json::fields(field("component_id", &TestCasePatch::ComponentID, omitempty),
                        field("capability_id", &TestCasePatch::CapabilityID, omitempty));
  }
};

// The small bodies of links, comments and restores. Their members are
// declared in key order, so they are written with sorted keys.
struct RevisionBody {
  // Written without omitempty, so revision 0 is sent as a number and the key is never missing.
  int64_t Revision = 0;
  static constexpr auto Fields() { return json::fields(field("revision", &RevisionBody::Revision)); }
};

// The ID is sent even when empty, so the caller must have one before building this body.
struct TargetBody {
  std::string TargetID;
  static constexpr auto Fields() { return json::fields(field("target_id", &TargetBody::TargetID)); }
};

struct RequirementIDBody {
  std::string RequirementID;
  static constexpr auto Fields() { return json::fields(field("requirement_id", &RequirementIDBody::RequirementID)); }
};

struct CapabilityIDBody {
  std::string CapabilityID;
  static constexpr auto Fields() { return json::fields(field("capability_id", &CapabilityIDBody::CapabilityID)); }
};

// Both keys are written every time, since the ID is paired with the type of thing it points to.
struct DefectLinkBody {
  std::string TargetID, TargetType;
  static constexpr auto Fields() {
    return json::fields(field("target_id", &DefectLinkBody::TargetID),
                        field("target_type", &DefectLinkBody::TargetType));
  }
};

// A new member belongs at its place in the alphabet, both here and in Fields(): body, owner_id,
// owner_type. Appending it at the end could break the sorted order of the keys.
struct CommentBody {
  std::string Body, OwnerID, OwnerType;
  static constexpr auto Fields() {
    return json::fields(field("body", &CommentBody::Body), field("owner_id", &CommentBody::OwnerID),
                        field("owner_type", &CommentBody::OwnerType));
  }
};

// A test run sent for recording, and what the service did with it.
struct TestRunResult {
  std::string TestIdentifier;
  std::string Status;  // "passed", "failed" or "skipped"
  // Left out of the body when empty, while the identifier and the status are written for every
  // result.
  std::string Output;
  int64_t DurationMS = 0;

  static constexpr auto Fields() {
    return json::fields(field("test_identifier", &TestRunResult::TestIdentifier),
                        field("status", &TestRunResult::Status), field("output", &TestRunResult::Output, omitempty),
                        field("duration_ms", &TestRunResult::DurationMS, omitempty));
  }
};

// Source and results are written even when empty, so a run without results still carries its list.
// Each element of Results is described by TestRunResult::Fields(), and a change there changes this
// body too.
struct TestRun {
  std::string Source;
  std::string CampaignID;
  std::string Environment;
  std::string Revision;
  std::string Branch;
  bool DryRun = false;
  std::vector<TestRunResult> Results;

  static constexpr auto Fields() {
    return json::fields(field("source", &TestRun::Source), field("campaign_id", &TestRun::CampaignID, omitempty),
                        field("environment", &TestRun::Environment, omitempty),
                        field("revision", &TestRun::Revision, omitempty), field("branch", &TestRun::Branch, omitempty),
                        field("dry_run", &TestRun::DryRun, omitempty), field("results", &TestRun::Results));
  }
};

// One entry of TestRunReport::Results. It keeps Status and Outcome as separate strings, and both
// are written along with the identifier and the reported number.
struct TestRunOutcome {
  std::string TestIdentifier;
  int64_t Reported = 0;
  std::string Status;
  std::string Outcome;
  // Each of these is left out when empty, so readers must expect the keys to be missing. An entry
  // with none of them set has just four keys: test_identifier, reported, status and outcome.
  std::string TestCaseID, ResultID, PreviousStatus, DefectID, DefectIdentifier, Defect;

  static constexpr auto Fields() {
    return json::fields(field("test_identifier", &TestRunOutcome::TestIdentifier),
                        field("reported", &TestRunOutcome::Reported), field("status", &TestRunOutcome::Status),
                        field("outcome", &TestRunOutcome::Outcome),
                        field("test_case_id", &TestRunOutcome::TestCaseID, omitempty),
                        field("result_id", &TestRunOutcome::ResultID, omitempty),
                        field("previous_status", &TestRunOutcome::PreviousStatus, omitempty),
                        field("defect_id", &TestRunOutcome::DefectID, omitempty),
                        field("defect_identifier", &TestRunOutcome::DefectIdentifier, omitempty),
                        field("defect", &TestRunOutcome::Defect, omitempty));
  }
};

// No entry here carries omitempty, unlike in TestRun: a false flag, an empty summary or an empty
// result list still has its key.
struct TestRunReport {
  bool Recorded = false;
  bool DryRun = false;
  std::optional<NamedRef> Campaign;
  std::string Environment;
  // Being a std::map, it iterates in key order, whatever order the counts were added in.
  std::map<std::string, int64_t> Summary;
  // Holds TestRunOutcome, not the TestRunResult that TestRun::Results holds, although both lists
  // use the key "results".
  std::vector<TestRunOutcome> Results;

  static constexpr auto Fields() {
    return json::fields(field("recorded", &TestRunReport::Recorded), field("dry_run", &TestRunReport::DryRun),
                        field("campaign", &TestRunReport::Campaign), field("environment", &TestRunReport::Environment),
                        field("summary", &TestRunReport::Summary), field("results", &TestRunReport::Results));
  }
};

}  // namespace client
