// Queries and detail views of defects and test cases, and a test result
// as it appears in test case and campaign views.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/ops/refs.h"
#include "cli/ops/summaries.h"

namespace ops {

// Filters for Session::ListDefects. Those that are set must all match; an empty string or false
// leaves its filter out, so a default query returns every defect.
struct DefectQuery {
  bool Open = false;
  // Criticality is compared exactly, so "High" is refused where "high" is accepted. Status is a
  // name that is resolved to an ID before comparing.
  std::string Criticality, Status, Search;
  // Applied after sorting, so it selects the top-ranked defects.
  int64_t Limit = 0;

  // The strings are the outside names and descriptions of the members; a change in how ListDefects
  // filters needs the matching text changed here.
  static constexpr auto Fields() {
    return json::fields(field("open", &DefectQuery::Open, omitempty, "only defects whose status is not a closed one"),
                        field("criticality", &DefectQuery::Criticality, omitempty, "critical, high, medium or low"),
                        field("status", &DefectQuery::Status, omitempty, "status name (case-insensitive)"),
                        field("search", &DefectQuery::Search, omitempty, "case-insensitive text in title"),
                        field("limit", &DefectQuery::Limit, omitempty, "return at most this many items; 0 for all"));
  }
};

// Filters for Session::ListTestCases, combined and switched off in the same way as those of
// DefectQuery.
struct TestCaseQuery {
  // Mode must be exactly manual or automatic. Component also accepts the start of an ID from four
  // characters on, through match.
  std::string Mode, Component, Capability, Search;
  // Stops the filtering as soon as enough test cases are kept, so it returns the first matches in
  // list order.
  int64_t Limit = 0;

  static constexpr auto Fields() {
    return json::fields(
        field("mode", &TestCaseQuery::Mode, omitempty, "manual or automatic; omit for both"),
        field("component", &TestCaseQuery::Component, omitempty, "component name or ID"),
        field("capability", &TestCaseQuery::Capability, omitempty, "capability name or ID"),
        field("search", &TestCaseQuery::Search, omitempty, "case-insensitive text in title or test identifier"),
        field("limit", &TestCaseQuery::Limit, omitempty, "return at most this many items; 0 for all"));
  }
};

// An item a defect is linked to.
struct LinkView {
  // Decides how Session::linkLabel looks up the label.
  std::string Type;
  std::string ID;
  // A component's or capability's name, a test case's title, or a requirement's identifier and
  // title. It reads "(deleted)" for a test case or requirement that is not found, and is empty for
  // an unknown name or type.
  std::string Label;

  static constexpr auto Fields() {
    return json::fields(field("type", &LinkView::Type), field("id", &LinkView::ID), field("label", &LinkView::Label));
  }
};

// The summary plus what takes further requests. Session::ShowDefect fills the members below from
// its tasks and assigns the inherited part afterwards.
struct DefectDetail : DefectSummary {
  std::string Description;
  // Milestone and Sprint hold names looked up from the defect's IDs, not the IDs.
  std::string Milestone;
  std::string Sprint;
  std::vector<LinkView> Links;
  std::vector<std::string> Assignees;
  std::vector<CommentView> Comments;

  static constexpr auto Fields() {
    // Including the summary's own field list means a field added there appears here too.
    return json::fields(DefectSummary::Fields(), field("description", &DefectDetail::Description),
                        field("milestone", &DefectDetail::Milestone, omitempty),
                        field("sprint", &DefectDetail::Sprint, omitempty), field("links", &DefectDetail::Links),
                        field("assignees", &DefectDetail::Assignees), field("comments", &DefectDetail::Comments));
  }
};

// A requirement a test case covers; link type "definition_of_done" marks
// coverage of the definition of done.
struct CoverageRef : Ref {
  std::string LinkType;

  static constexpr auto Fields() { return json::fields(Ref::Fields(), field("link_type", &CoverageRef::LinkType)); }
};

// One test result in a campaign.
struct ResultView {
  // Campaign and CampaignStatus are both empty when the result's campaign is not among those
  // loaded.
  std::string Campaign;
  std::string CampaignStatus;
  // Session::results leaves this and TestIdentifier unset, as its results all belong to the one
  // test case asked for.
  std::optional<Ref> TestCase;
  std::string TestIdentifier;
  std::string Environment;
  std::string Status;
  // DefectID comes with the result, while Defect is the identifier found for it. Defect can be
  // empty with DefectID set, for example after a failed defect list.
  std::string DefectID;
  std::string Defect;
  std::string ExecutedAt;

  static constexpr auto Fields() {
    return json::fields(field("campaign", &ResultView::Campaign), field("campaign_status", &ResultView::CampaignStatus),
                        field("test_case", &ResultView::TestCase, omitempty),
                        field("test_identifier", &ResultView::TestIdentifier, omitempty),
                        field("environment", &ResultView::Environment, omitempty), field("status", &ResultView::Status),
                        field("defect_id", &ResultView::DefectID, omitempty),
                        field("defect", &ResultView::Defect, omitempty),
                        field("executed_at", &ResultView::ExecutedAt, omitempty));
  }
};

// Filled by Session::ShowTestCase in the same two steps as DefectDetail.
struct TestCaseDetail : TestCaseSummary {
  std::string Description;
  std::vector<CoverageRef> Requirements;
  // Names in the order of the test case's environment IDs, with an empty string for an ID that has
  // no known name.
  std::vector<std::string> Environments;
  std::vector<ResultView> Results;
  std::vector<DefectSummary> Defects;
  // Empty both when there are no documents and when the request for the full record failed.
  std::vector<Ref> Documents;
  std::vector<CommentView> Comments;

  static constexpr auto Fields() {
    return json::fields(TestCaseSummary::Fields(), field("description", &TestCaseDetail::Description),
                        field("requirements", &TestCaseDetail::Requirements),
                        field("environments", &TestCaseDetail::Environments),
                        field("results", &TestCaseDetail::Results), field("defects", &TestCaseDetail::Defects),
                        field("documents", &TestCaseDetail::Documents), field("comments", &TestCaseDetail::Comments));
  }
};

}  // namespace ops
