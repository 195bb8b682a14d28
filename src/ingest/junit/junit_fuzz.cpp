// Fuzzes the JUnit XML parser.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ingest/junit/junit.h"

// Parses arbitrary bytes as a JUnit document and aborts if a successful parse yields report
// errors, or output on a result that is not failed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::Result<report::Report> r =
      junit::ParseDocument(std::string(reinterpret_cast<const char*>(data), size), true);
  if (r.ok()) {
    if (!r->Errors.empty()) std::abort();
    for (const report::Result& result : r->Results) {
      if (result.Status != report::kFailed && !result.Output.empty()) std::abort();
    }
  }
  return 0;
}
