// Cucumber's JSON report (`--format json`, the json formatter of
// cucumber-js, Cucumber-JVM and Ruby's cucumber): an array of features,
// each scenario a test whose status is the worst of its steps' and hooks'.
#pragma once

#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace cucumber {

// Reads the report as a stream of JSON events; it keeps one scenario at a
// time.
base::Result<report::Report> Parse(base::Reader& in, bool qualify);

}  // namespace cucumber
