#include "base/local_time.h"

#include <ctime>

namespace base {

namespace {

// The Gregorian calendar repeats every 400 years, to the weekday.
constexpr int64_t kCycleSeconds = int64_t{146097} * 86400;

}  // namespace

// The C runtime knows no time before 1970: an earlier one is read as the
// same moment of a later 400-year cycle, in that year's zone rules.
LocalTime ToLocalTime(int64_t secondsSinceEpoch) {
  int cycles = 0;
  while (secondsSinceEpoch < 0) {
    secondsSinceEpoch += kCycleSeconds;
    ++cycles;
  }
  const time_t whole = static_cast<time_t>(secondsSinceEpoch);
  struct tm local {};
  localtime_s(&local, &whole);
  // The C runtime's tm has no offset of its own: the local fields read as
  // UTC are that far from the instant.
  struct tm asUTC = local;
  const long offset = static_cast<long>(_mkgmtime(&asUTC) - whole);
  return {local.tm_year + 1900 - 400 * cycles, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset};
}

}  // namespace base
