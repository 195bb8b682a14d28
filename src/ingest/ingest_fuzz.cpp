// Fuzzes the entry point: detection over input that arrives in small
// pieces, the choice of parser and the cap on captured output.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ingest/ingest.h"

namespace {

// Hands out the input a few bytes at a time, as a pipe might.
class pieces final : public base::Reader {
 public:
  explicit pieces(std::string_view text) : text_(text) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    const size_t n = std::min({size, text_.size(), size_t{7}});
    std::copy_n(text_.data(), n, buf);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pieces in({reinterpret_cast<const char*>(data), size});
  base::Result<ingest::Parsed> r = ingest::Parse(in, "auto", "package");
  if (r.ok()) {
    for (const report::Result& result : r->Report.Results) {
      if (result.Output.size() > ingest::kMaxOutput) std::abort();
    }
  }
  return 0;
}
