// Fuzzes decoding of every record the service sends: the first byte picks
// the record, the rest is the JSON text. A decoded record must encode and
// decode again to the same JSON.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <vector>

#include "client/item_records.h"
#include "client/product_records.h"
#include "client/write_records.h"
#include "json/decode_text.h"
#include "json/record.h"

namespace {

template <class T>
void roundTrip(std::string_view text) {
  base::Result<T> first = json::DecodeText<T>(text);
  if (!first.ok()) return;
  const std::string encoded = json::Dump(json::Encode(*first), false);
  base::Result<T> second = json::DecodeText<T>(encoded);
  if (!second.ok() || json::Dump(json::Encode(*second), false) != encoded) std::abort();
}

template <class... T>
void pick(size_t which, std::string_view text) {
  using check = void (*)(std::string_view);
  static constexpr check checks[] = {roundTrip<T>...};
  checks[which % sizeof...(T)](text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  using namespace client;
  pick<Requirement, Constraint, Defect, Comment, Document, DocumentRevision, DocumentDiff, LinkedItem, TestCase,
       TestCaseRequirement, Campaign, CampaignProgress, CampaignResult, ServerVersion, User, Product, Status, Category,
       Member, Sprint, Milestone, PyramidLevel, RuntimeEnvironment, Component, Capability, TestRunOutcome,
       std::vector<Requirement>, std::vector<TestCase>>(data[0], text);
  return 0;
}
