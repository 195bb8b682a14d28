// Fuzzes what the updater reads from a release site before it trusts
// anything: the release record, the update check's state, the checksum
// list and the versions named in them. Versions must order consistently.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/update/checksums.h"
#include "cli/update/release.h"
#include "cli/update/version.h"
#include "json/decode_text.h"
#include "json/record.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void versions(std::string_view a, std::string_view b) {
  check(update::Compare(a, a) == 0);
  check(update::Compare(a, b) == -update::Compare(b, a));
  if (update::Valid(a)) check(update::parse(a).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  base::Result<update::Release> release = json::DecodeText<update::Release>(text);
  if (release.ok()) (void)update::Valid(release->Version);

  const size_t split = text.find('\n');
  const std::string_view first = text.substr(0, split);
  const std::string_view rest = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  versions(first, rest.substr(0, rest.find('\n')));

  // The first line names the archive to look up in the list that follows.
  if (const auto sum = update::lookupSum(rest, first)) check(sum->size() == 64);
  return 0;
}
