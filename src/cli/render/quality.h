// Lists and detail views of defects and test cases.
#pragma once

#include <vector>

#include "base/io.h"
#include "cli/ops/quality_views.h"
#include "cli/output/format.h"

namespace render {

base::Error Defects(base::Writer& w, output::Format f, const std::vector<ops::DefectSummary>& list);
base::Error Defect(base::Writer& w, const ops::DefectDetail& d);
base::Error TestCases(base::Writer& w, output::Format f, const std::vector<ops::TestCaseSummary>& list);
base::Error TestCase(base::Writer& w, const ops::TestCaseDetail& t);

}  // namespace render
