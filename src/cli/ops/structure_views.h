// The product's structure (components and their capabilities), a
// capability in detail, and the briefing of the whole product.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/ops/campaign_views.h"
#include "cli/ops/refs.h"
#include "cli/ops/summaries.h"
#include "json/record.h"

namespace ops {

// Structure() and ShowCapability() fill this by position, and all three fields are strings:
// swapping two of them would still compile but put the texts under the wrong keys.
struct CapabilityView {
  std::string ID;
  std::string Name;
  std::string Description;

  static constexpr auto Fields() {
    return json::fields(field("id", &CapabilityView::ID), field("name", &CapabilityView::Name),
                        field("description", &CapabilityView::Description, omitempty));
  }
};

// Also filled by position, with an empty capability list that grows as the capabilities are sorted
// in afterwards.
struct ComponentView {
  std::string ID;
  std::string Name;
  std::string Description;
  // In the order of the capability list the session loaded, not sorted again.
  std::vector<CapabilityView> Capabilities;

  static constexpr auto Fields() {
    return json::fields(field("id", &ComponentView::ID), field("name", &ComponentView::Name),
                        field("description", &ComponentView::Description, omitempty),
                        field("capabilities", &ComponentView::Capabilities));
  }
};

// The component → capability tree; capabilities of no listed component
// belong to the product as a whole.
struct Structure {
  // A component without capabilities is still listed, with an empty list.
  std::vector<ComponentView> Components;
  std::vector<CapabilityView> ProductLevel;

  // Neither list is marked omitempty, so a reader can count on both keys.
  static constexpr auto Fields() {
    return json::fields(field("components", &Structure::Components),
                        field("product_level_capabilities", &Structure::ProductLevel));
  }
};

// Inherits the ID, name and description, so a capability reads the same here as in the tree, with
// the details after it.
struct CapabilityDetail : CapabilityView {
  // The component's name, not its ID; empty for a capability of the product as a whole, and then
  // left out of the JSON.
  std::string Component;
  std::vector<RequirementSummary> Requirements;
  std::vector<TestCaseSummary> TestCases;
  std::vector<DefectSummary> Defects;
  std::vector<CommentView> Comments;

  static constexpr auto Fields() {
    // The base's fields are passed on as a group, so a field added to CapabilityView shows up here
    // without a change.
    return json::fields(CapabilityView::Fields(), field("component", &CapabilityDetail::Component, omitempty),
                        field("requirements", &CapabilityDetail::Requirements),
                        field("test_cases", &CapabilityDetail::TestCases), field("defects", &CapabilityDetail::Defects),
                        field("comments", &CapabilityDetail::Comments));
  }
};

// Carries no ID: the sprint is identified to readers by its name.
struct SprintView {
  std::string Name;
  std::string StartDate;
  std::string EndDate;

  static constexpr auto Fields() {
    return json::fields(field("name", &SprintView::Name), field("start_date", &SprintView::StartDate),
                        field("end_date", &SprintView::EndDate));
  }
};

// Counts over the open requirements and tasks.
struct BacklogCounts {
  int64_t OpenRequirements = 0;
  int64_t OpenTasks = 0;
  // Taken over requirements and tasks together, so it overlaps the two counts above and must not
  // be added to them.
  int64_t Coarse = 0;

  static constexpr auto Fields() {
    return json::fields(field("open_requirements", &BacklogCounts::OpenRequirements),
                        field("open_tasks", &BacklogCounts::OpenTasks), field("coarse", &BacklogCounts::Coarse));
  }
};

// Unlike the component and capability views, this one keeps the description's key even when the
// text is empty.
struct ProductView {
  std::string ID;
  std::string Name;
  std::string Description;
  std::string WorkflowMode;
  std::string EstimationMode;

  static constexpr auto Fields() {
    return json::fields(field("id", &ProductView::ID), field("name", &ProductView::Name),
                        field("description", &ProductView::Description),
                        field("workflow_mode", &ProductView::WorkflowMode),
                        field("estimation_mode", &ProductView::EstimationMode));
  }
};

// What a newcomer needs to know about the product, in one record.
struct ContextView {
  ProductView Product;
  std::vector<std::string> Workflow;  // requirement status names in board order
  // The type is qualified because the member has the same name and would otherwise hide it.
  ops::Structure Structure;
  std::vector<ConstraintSummary> Constraints;
  // Absent when there is no such sprint, and then the key is left out rather than written with
  // empty dates.
  std::optional<SprintView> ActiveSprint;
  std::vector<RequirementSummary> InProgress;  // open and active
  // Numbers only; the requirements listed in full are the ones in progress above.
  BacklogCounts Backlog;
  std::vector<DefectSummary> OpenDefects;  // the most critical first, at most 15
  // Optional for the same reason as the sprint.
  std::optional<CampaignView> ActiveCampaign;

  static constexpr auto Fields() {
    return json::fields(field("product", &ContextView::Product), field("workflow", &ContextView::Workflow),
                        field("structure", &ContextView::Structure), field("constraints", &ContextView::Constraints),
                        field("active_sprint", &ContextView::ActiveSprint, omitempty),
                        field("in_progress", &ContextView::InProgress), field("backlog", &ContextView::Backlog),
                        field("open_defects", &ContextView::OpenDefects),
                        field("active_campaign", &ContextView::ActiveCampaign, omitempty));
  }
};

}  // namespace ops
