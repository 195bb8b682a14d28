// Fuzzes decoding of every record the service sends: the first byte picks
// the record, the rest is the JSON text. A decoded record must encode and
// decode again to the same JSON, and decoding the text as it streams must
// agree with decoding its parsed document wherever no key comes twice in
// one object (the document keeps only the last of those).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "client/item_records.h"
#include "client/product_records.h"
#include "client/write_records.h"
#include "json/decode_text.h"
#include "json/record.h"
#include "json/record_values.h"
#include "json/sax_guard.h"
#include "json/utf8.h"

namespace {

// Whether an object of the document lost members to a repeated key: the
// text had more keys than the document has members.
struct keyCounter : json::detail::SaxChecker {
  size_t keys = 0;
  bool key(string_t&) {
    ++keys;
    return true;
  }
};

size_t members(const json::Document& j) {
  size_t n = j.is_object() ? j.size() : 0;
  if (j.is_structured()) {
    for (const auto& item : j) n += members(item);
  }
  return n;
}

bool repeatsAKey(std::string_view text, const json::Document& doc) {
  const std::string read = json::ValidUTF8(text) ? std::string(text) : json::RepairUTF8(text);
  keyCounter counter;
  return json::Document::sax_parse(read.begin(), read.end(), &counter) && counter.keys != members(doc);
}

template <class T>
void agreesWithTheDocument(std::string_view text, const base::Result<T>& streamed) {
  base::Result<json::Document> doc = json::Parse(text);
  if (!doc.ok()) {
    if (streamed.ok()) std::abort();
    return;
  }
  if (repeatsAKey(text, *doc)) return;
  T decoded{};
  const bool ok = !json::Decode(*doc, decoded);
  if (ok != streamed.ok()) std::abort();
  if (ok && json::EncodeText(decoded) != json::EncodeText(*streamed)) std::abort();
}

template <class T>
void roundTrip(std::string_view text) {
  base::Result<T> first = json::DecodeText<T>(text);
  agreesWithTheDocument(text, first);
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
