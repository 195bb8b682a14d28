// Fuzzes the xUnit.net v2 XML parser: any input is a report or an error, and only
// failed tests carry output.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ingest/xunit/xunit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::StringReader in(std::string(reinterpret_cast<const char*>(data), size));
  base::Result<report::Report> r = xunit::Parse(in, true);
  if (r.ok()) {
    for (const report::Result& result : r->Results) {
      if (result.Status != report::kFailed && !result.Output.empty()) std::abort();
      if (result.Status != report::kFailed && result.Status != report::kPassed && result.Status != report::kSkipped) {
        std::abort();
      }
    }
  }
  return 0;
}
