// NUnit 3's result XML (`nunit3-console --result`, the NUnit adapter's
// logger): one result per test-case, wherever its suites nest it.
#pragma once

#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace nunit {

// Reads the whole document from in; the root must be test-run.
base::Result<report::Report> Parse(base::Reader& in, bool qualify);

}  // namespace nunit
