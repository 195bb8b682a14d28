// Readable test failures for results: gtest prints a mismatching Result
// field by field instead of as raw bytes.
#pragma once

#include <ostream>

#include "base/text.h"
#include "ingest/report/report.h"

namespace report {

inline void PrintTo(const Result& r, std::ostream* os) {
  *os << "{" << base::Quote(r.Identifier) << ", " << r.Status << ", " << base::Quote(r.Output) << ", " << r.DurationMS << "ms";
  if (r.Where != 0) *os << ", at #" << r.Where;
  *os << "}";
}

}  // namespace report
