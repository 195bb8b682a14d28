// A point in time as the local time zone shows it.
#pragma once

#include <cstdint>

namespace base {

struct LocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  long OffsetSeconds = 0;  // east of UTC
};

LocalTime ToLocalTime(int64_t secondsSinceEpoch);

}  // namespace base
