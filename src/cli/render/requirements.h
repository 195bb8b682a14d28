// Lists and detail views of requirements, tasks and constraints.
#pragma once

#include <vector>

#include "base/io.h"
#include "cli/ops/requirement_views.h"
#include "cli/output/format.h"

namespace render {

base::Error Requirements(base::Writer& w, output::Format f, const std::vector<ops::RequirementSummary>& list);
base::Error Requirement(base::Writer& w, const ops::RequirementDetail& r);
base::Error Constraints(base::Writer& w, output::Format f, const std::vector<ops::ConstraintSummary>& list);
base::Error Constraint(base::Writer& w, const ops::ConstraintDetail& c);

}  // namespace render
