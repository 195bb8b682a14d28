// xUnit.net v2's result XML (`-xml`, the xunit.runner's logger): one
// result per test of each assembly's collections; an assembly's own errors
// (a fixture that failed to set up or tear down) are the report's errors.
#pragma once

#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace xunit {

// Reads the whole document from in; the root must be assemblies.
base::Result<report::Report> Parse(base::Reader& in, bool qualify);

}  // namespace xunit
