// The texts of utest, after the test output (what was parsed, and what the
// service did with the run), and of test sync.
#pragma once

#include "base/io.h"
#include "cli/ops/test_views.h"

namespace render {

// Writes the whole text at once, beginning with a blank line that
// separates it from test output echoed before it.
base::Error TestRun(base::Writer& w, const ops::TestRunView& v);

// The test cases that sync created, or would create in a dry run.
base::Error Sync(base::Writer& w, const ops::SyncResult& r);
// The same as a Markdown summary, for the MCP tool.
base::Error SyncSummary(base::Writer& w, const ops::SyncResult& r);

}  // namespace render
