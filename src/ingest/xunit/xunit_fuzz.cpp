// Fuzzes the xUnit.net v2 XML parser.
#include <cstdint>
#include <string>

#include "ingest/xunit/xunit.h"
#include "ingest/report/fuzz_checks.h"

// Copies the raw bytes into a string, parses them with qualified names and hands the outcome to
// the shared checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::StringReader in(std::string(reinterpret_cast<const char*>(data), size));
  report::CheckFuzzedReport(xunit::Parse(in, true));
  return 0;
}
