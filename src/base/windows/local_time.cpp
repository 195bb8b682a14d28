#include "base/local_time.h"

#include <ctime>

namespace base {

LocalTime ToLocalTime(int64_t secondsSinceEpoch) {
  const time_t whole = static_cast<time_t>(secondsSinceEpoch);
  struct tm local {};
  localtime_s(&local, &whole);
  // The C runtime's tm has no offset of its own: the local fields read as
  // UTC are that far from the instant.
  struct tm asUTC = local;
  const long offset = static_cast<long>(_mkgmtime(&asUTC) - whole);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset};
}

}  // namespace base
