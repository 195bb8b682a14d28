// The JUnit parser before the streaming reader, for comparison.
#pragma once

#include "base/io.h"
#include "ingest/report/report.h"

namespace bench {

base::Result<report::Report> ParseJUnitDOM(base::Reader& in, bool qualify);

}  // namespace bench
