// One summary line each for a requirement or task, a constraint, a defect
// and a test case, with IDs translated into the names readers want.
#pragma once

#include <string>

#include "json/record.h"

namespace ops {

using json::field;
using json::omitempty;

// Used for requirements and tasks alike; Kind tells them apart.
struct RequirementSummary {
  std::string ID;
  std::string Identifier;
  // "requirement" or "task", the same words the lookups take as their kind.
  std::string Kind;
  std::string Title;
  std::string Category;
  // The product's own name for the status, so code should not compare it with fixed text.
  std::string Status;
  // Tells finished from open work without knowing how the product names its statuses.
  bool StatusClosed = false;
  // Written even when 0, as are the flags when false, so a missing key never has to be read as a
  // value.
  int64_t Priority = 0;
  bool Active = false;
  bool Coarse = false;
  // The sprint's name; empty for an item in no sprint, and then left out of the JSON.
  std::string Sprint;
  std::string Estimation;

  static constexpr auto Fields() {
    return json::fields(field("id", &RequirementSummary::ID), field("identifier", &RequirementSummary::Identifier),
                        field("kind", &RequirementSummary::Kind), field("title", &RequirementSummary::Title),
                        field("category", &RequirementSummary::Category), field("status", &RequirementSummary::Status),
                        field("status_closed", &RequirementSummary::StatusClosed),
                        field("priority", &RequirementSummary::Priority), field("active", &RequirementSummary::Active),
                        field("coarse", &RequirementSummary::Coarse),
                        field("sprint", &RequirementSummary::Sprint, omitempty),
                        field("estimation", &RequirementSummary::Estimation, omitempty));
  }
};

// Has no status, active flag or sprint; Compliance is the only state it reports.
struct ConstraintSummary {
  std::string ID;
  std::string Identifier;
  std::string Title;
  std::string Category;
  std::string Compliance;
  int64_t Priority = 0;

  static constexpr auto Fields() {
    return json::fields(field("id", &ConstraintSummary::ID), field("identifier", &ConstraintSummary::Identifier),
                        field("title", &ConstraintSummary::Title), field("category", &ConstraintSummary::Category),
                        field("compliance", &ConstraintSummary::Compliance),
                        field("priority", &ConstraintSummary::Priority));
  }
};

// Close to the requirement summary, but with a criticality and an environment in place of kind,
// category, sprint and estimation.
struct DefectSummary {
  std::string ID;
  std::string Identifier;
  std::string Title;
  // Text, and separate from the numeric priority below; neither is derived from the other here.
  std::string Criticality;
  std::string Status;
  bool StatusClosed = false;
  int64_t Priority = 0;
  bool Active = false;
  // The name behind the defect's environment ID, left out of the JSON when empty.
  std::string Environment;

  static constexpr auto Fields() {
    return json::fields(field("id", &DefectSummary::ID), field("identifier", &DefectSummary::Identifier),
                        field("title", &DefectSummary::Title), field("criticality", &DefectSummary::Criticality),
                        field("status", &DefectSummary::Status), field("status_closed", &DefectSummary::StatusClosed),
                        field("priority", &DefectSummary::Priority), field("active", &DefectSummary::Active),
                        field("environment", &DefectSummary::Environment, omitempty));
  }
};

struct TestCaseSummary {
  std::string ID;
  // A shortened ID for display. Lookups accept a prefix as a reference, so "1234abcd" finds the
  // test case 1234abcd-0000.
  std::string ShortID;
  std::string Title;
  std::string Mode;
  // Compared exactly, case included, when a test case is looked up by it, so it has to be passed
  // on unchanged.
  std::string TestIdentifier;
  // This and the next two fields hold names, not IDs.
  std::string Component;
  std::string Capability;
  std::string PyramidLevel;

  // The first four keys are always written; the identifier, component, capability and level appear
  // only when set.
  static constexpr auto Fields() {
    return json::fields(field("id", &TestCaseSummary::ID), field("short_id", &TestCaseSummary::ShortID),
                        field("title", &TestCaseSummary::Title), field("mode", &TestCaseSummary::Mode),
                        field("test_identifier", &TestCaseSummary::TestIdentifier, omitempty),
                        field("component", &TestCaseSummary::Component, omitempty),
                        field("capability", &TestCaseSummary::Capability, omitempty),
                        field("pyramid_level", &TestCaseSummary::PyramidLevel, omitempty));
  }
};

// The first 8 characters of an ID (the whole ID when shorter).
inline std::string shortID(const std::string& id) { return id.substr(0, 8); }

}  // namespace ops
