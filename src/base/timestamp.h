// RFC 3339 timestamps with up to nine fractional digits, as state files
// store points in time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The system clock counted in nanoseconds, whatever the C++ library counts
// it in (libc++: microseconds), so that a point in time keeps the nine
// fractional digits its text may have.
struct WallClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<std::chrono::system_clock, duration>;
  static constexpr bool is_steady = false;
  static time_point now() { return std::chrono::time_point_cast<duration>(std::chrono::system_clock::now()); }
};

// t in the local time zone with its offset ("Z" for UTC), the fraction
// written without trailing zeros and left out when zero:
// 2024-05-01T10:00:00.1234+02:00.
std::string FormatRFC3339Nano(WallClock::time_point t);

// Parses "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)"; nothing when the
// text is not such a timestamp or lies outside what a time_point holds.
std::optional<WallClock::time_point> ParseRFC3339(std::string_view text);

}  // namespace base
