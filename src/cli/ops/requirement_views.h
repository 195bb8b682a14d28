// Queries and detail views of requirements, tasks and constraints.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/ops/refs.h"
#include "cli/ops/summaries.h"

namespace ops {

// Selects requirements and tasks together unless Kind narrows it to one. The defaults set no
// restriction.
struct RequirementQuery {
  // Each is empty when not asked for. Sprint also takes the word current, so that word stands for
  // the active sprint rather than a name.
  std::string Kind, Status, Category, Sprint, Search;
  // False means no restriction, not the opposite: with Open false, closed items are listed beside
  // open ones.
  bool Open = false, Active = false, Coarse = false;
  int64_t Limit = 0;

  // Callers depend on the quoted names, so a member can be renamed freely as long as its string
  // stays the same.
  static constexpr auto Fields() {
    return json::fields(
        field("kind", &RequirementQuery::Kind, omitempty, "requirement or task; omit for both"),
        field("status", &RequirementQuery::Status, omitempty, "status name (case-insensitive)"),
        field("category", &RequirementQuery::Category, omitempty, "category prefix (e.g. FR) or name"),
        field("sprint", &RequirementQuery::Sprint, omitempty, "sprint name or ID, or 'current' for the active sprint"),
        field("search", &RequirementQuery::Search, omitempty, "case-insensitive text in title or identifier"),
        field("open", &RequirementQuery::Open, omitempty, "only items whose status is not a closed one"),
        field("active", &RequirementQuery::Active, omitempty, "only items activated for work"),
        field("coarse", &RequirementQuery::Coarse, omitempty, "only items marked as needing refinement"),
        field("limit", &RequirementQuery::Limit, omitempty, "return at most this many items; 0 for all"));
  }
};

// The counterpart for constraints, with a compliance state where requirements have a status.
struct ConstraintQuery {
  // The compliance values are those of ComplianceStates(). The description below repeats them by
  // hand, so a new state has to be added in both places.
  std::string Category, Compliance, Search;
  int64_t Limit = 0;

  static constexpr auto Fields() {
    return json::fields(
        field("category", &ConstraintQuery::Category, omitempty, "category prefix (e.g. AC) or name"),
        field("compliance", &ConstraintQuery::Compliance, omitempty, "not_assessed, met or violated"),
        field("search", &ConstraintQuery::Search, omitempty, "case-insensitive text in title or identifier"),
        field("limit", &ConstraintQuery::Limit, omitempty, "return at most this many items; 0 for all"));
  }
};

// Extends the list summary with the parts of a single item's view. Copying it into a
// RequirementSummary drops the members declared here.
struct RequirementDetail : RequirementSummary {
  std::string Description;
  std::string DefinitionOfDone;
  std::string Milestone;
  // Optional, so that an item without a parent differs from one whose parent has blank fields.
  std::optional<Ref> Parent;
  // Held as summaries, so the detail type does not nest itself.
  std::vector<RequirementSummary> Children;
  std::vector<std::string> Assignees;
  // Capabilities have no identifier, so in these references only the ID and the title, which holds
  // the name, are of use.
  std::vector<Ref> Capabilities;
  // Test cases and defects use the same summary types as their own lists, so a change to those
  // types shows here as well.
  std::vector<TestCaseSummary> TestCases;
  std::vector<DefectSummary> Defects;
  std::vector<Ref> Documents;
  std::vector<CommentView> Comments;

  // The definition of done, milestone and parent are marked omitempty, the lists are not; changing
  // a mark changes the output that readers see.
  static constexpr auto Fields() {
    return json::fields(
        RequirementSummary::Fields(), field("description", &RequirementDetail::Description),
        field("definition_of_done", &RequirementDetail::DefinitionOfDone, omitempty),
        field("milestone", &RequirementDetail::Milestone, omitempty),
        field("parent", &RequirementDetail::Parent, omitempty), field("children", &RequirementDetail::Children),
        field("assignees", &RequirementDetail::Assignees), field("capabilities", &RequirementDetail::Capabilities),
        field("test_cases", &RequirementDetail::TestCases), field("defects", &RequirementDetail::Defects),
        field("documents", &RequirementDetail::Documents), field("comments", &RequirementDetail::Comments));
  }
};

// A smaller view than RequirementDetail: it has no parent, children, assignees, test cases or
// defects among its own members.
struct ConstraintDetail : ConstraintSummary {
  std::string Description;
  std::string Milestone;
  std::vector<Ref> Capabilities;
  std::vector<Ref> Documents;
  std::vector<CommentView> Comments;

  // The summary's fields are included first, so the names added here must not repeat one of them.
  static constexpr auto Fields() {
    return json::fields(ConstraintSummary::Fields(), field("description", &ConstraintDetail::Description),
                        field("milestone", &ConstraintDetail::Milestone, omitempty),
                        field("capabilities", &ConstraintDetail::Capabilities),
                        field("documents", &ConstraintDetail::Documents),
                        field("comments", &ConstraintDetail::Comments));
  }
};

}  // namespace ops
