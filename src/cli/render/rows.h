// Table rows of the summaries, shared by every list and detail view.
#pragma once

#include <string>
#include <vector>

#include "cli/ops/refs.h"
#include "cli/ops/summaries.h"
#include "cli/render/doc.h"
#include "cli/render/table.h"

namespace render {

const std::vector<std::string>& requirementHeaders();  // ID, Kind, Title, Status, Prio, Flags
const std::vector<std::string>& constraintHeaders();  // ID, Title, Category, Compliance, Prio
const std::vector<std::string>& defectHeaders();  // ID, Title, Criticality, Status, Prio, Flags
const std::vector<std::string>& testCaseHeaders();  // ID, Title, Mode, Test identifier, Capability

std::vector<Row> requirementRows(const std::vector<ops::RequirementSummary>& list);
std::vector<Row> constraintRows(const std::vector<ops::ConstraintSummary>& list);
std::vector<Row> defectRows(const std::vector<ops::DefectSummary>& list);
std::vector<Row> testCaseRows(const std::vector<ops::TestCaseSummary>& list);

// One line per item: identifier, a blank and title, trimmed.
std::vector<std::string> refLines(const std::vector<ops::Ref>& refs);
// The "Documents" section of the requirement, constraint and test case views.
void documentsSection(doc& d, const std::vector<ops::Ref>& refs);

}  // namespace render
