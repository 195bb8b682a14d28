// Fuzzes the parser of `go test` text output.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ingest/gotest/gotest.h"

// Only failed results may carry output, because close() copies it into no others; a parse error is
// an acceptable outcome for arbitrary bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::StringReader in{std::string(reinterpret_cast<const char*>(data), size)};
  base::Result<report::Report> r = gotest::ParseText(in, true);
  if (r.ok()) {
    for (const report::Result& result : r->Results) {
      if (result.Status != report::kFailed && !result.Output.empty()) std::abort();
    }
  }
  return 0;
}
