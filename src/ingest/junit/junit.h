// JUnit XML, the report format most test runners outside Go can write: one
// result per test case element, suites walked depth first.
#pragma once

#include <string>

#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace junit {

// Reads the whole document from in.
base::Result<report::Report> Parse(base::Reader& in, bool qualify);

// Parses a document held in memory.
base::Result<report::Report> ParseDocument(std::string document, bool qualify);

}  // namespace junit
