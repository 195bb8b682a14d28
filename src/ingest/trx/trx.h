// .NET's TRX, the report `dotnet test --logger trx` and Visual Studio
// write: one result per UnitTestResult of the run's Results, qualified by
// the class of its test method from the run's TestDefinitions.
#pragma once

#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace trx {

// Reads the whole document from in; the root must be TestRun.
base::Result<report::Report> Parse(base::Reader& in, bool qualify);

}  // namespace trx
