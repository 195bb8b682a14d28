// The Test Anything Protocol, versions 13 and 14, as bats, node's test
// runner and Perl's Test::More write it: one result per test line,
// subtests (indented blocks closed by their parent's test line) under
// their parents' names, YAML diagnostics and the comments after a failed
// test as its output.
#pragma once

#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace tap {

// Reads the stream line by line. A stream without a plan, with fewer or
// more tests than it planned, or ending inside a subtest or a YAML block is
// an error that says at which byte; "Bail out!" ends the run with an error
// in the report.
base::Result<report::Report> Parse(base::Reader& in, bool qualify);

}  // namespace tap
