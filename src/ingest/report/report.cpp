#include "ingest/report/report.h"

#include <charconv>
#include <cmath>

#include "base/number.h"

namespace report {

uint32_t AddLocation(std::vector<Location>& table, Location at) {
  if (at.File.empty() || at.Line <= 0 || table.size() >= UINT32_MAX - 1) return 0;
  table.push_back(std::move(at));
  return static_cast<uint32_t>(table.size());
}

int64_t DurationMS(double seconds) {
  const double ms = seconds * 1000;
  // Converting a double outside the int64 range is undefined; such a
  // duration is as meaningless as a missing one.
  if (!std::isfinite(ms) || ms <= -9.2e18 || ms >= 9.2e18) return 0;
  return static_cast<int64_t>(ms);
}

int64_t DurationMS(std::string_view seconds) {
  // from_chars rejects an explicit plus sign, which runners may write.
  if (seconds.size() > 1 && seconds[0] == '+' && seconds[1] != '-') seconds.remove_prefix(1);
  double value = 0;
  const char* end = seconds.data() + seconds.size();
  const auto [ptr, ec] = base::FromChars(seconds.data(), end, value);
  if (ec != std::errc() || ptr != end) return 0;
  return DurationMS(value);
}

}  // namespace report
