// What the fuzz targets of the report parsers check of a parser's answer:
// any input is a report or an error, every status is one of the three, and
// only failed tests carry output.
#pragma once

#include <cstdlib>

#include "base/result.h"
#include "ingest/report/report.h"

namespace report {

inline void CheckFuzzedReport(const base::Result<Report>& r) {
  if (!r.ok()) return;
  for (const Result& result : r->Results) {
    if (result.Status != kFailed && !result.Output.empty()) std::abort();
    if (result.Status != kFailed && result.Status != kPassed && result.Status != kSkipped) std::abort();
  }
}

}  // namespace report
