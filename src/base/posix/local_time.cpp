#include "base/local_time.h"

#include <ctime>

namespace base {

LocalTime ToLocalTime(int64_t secondsSinceEpoch) {
  const time_t whole = static_cast<time_t>(secondsSinceEpoch);
  struct tm local {};
  localtime_r(&whole, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     local.tm_gmtoff};
}

}  // namespace base
