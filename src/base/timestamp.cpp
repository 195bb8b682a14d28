#include "base/timestamp.h"

#include <cstdint>
#include <cstdio>

#include "base/local_time.h"

namespace base {

namespace {

using Nanos = std::chrono::nanoseconds;

// The number of len decimal digits at text[pos], or -1 when any is not a digit.
int64_t digits(std::string_view text, size_t pos, size_t len) {
  if (pos + len > text.size()) return -1;
  int64_t n = 0;
  for (size_t i = pos; i < pos + len; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

}  // namespace

std::string FormatRFC3339Nano(WallClock::time_point t) {
  const auto ns = std::chrono::duration_cast<Nanos>(t.time_since_epoch()).count();
  int64_t secs = ns / 1'000'000'000;
  int64_t frac = ns % 1'000'000'000;
  if (frac < 0) {
    frac += 1'000'000'000;
    --secs;
  }
  const LocalTime local = ToLocalTime(secs);
  char buf[64];
  int n = snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", local.Year, local.Month, local.Day, local.Hour,
                   local.Minute, local.Second);
  std::string out(buf, static_cast<size_t>(n));
  if (frac != 0) {
    n = snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(frac));
    out.append(buf, static_cast<size_t>(n));
    out.erase(out.find_last_not_of('0') + 1);
  }
  const long offset = local.OffsetSeconds;
  if (offset == 0) return out + 'Z';
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  n = snprintf(buf, sizeof buf, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return out.append(buf, static_cast<size_t>(n));
}

std::optional<WallClock::time_point> ParseRFC3339(std::string_view text) {
  using namespace std::chrono;
  const int64_t year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const int64_t hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  const year_month_day date{std::chrono::year(static_cast<int>(year)), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;

  size_t pos = 19;
  int64_t frac = 0;
  if (pos < text.size() && text[pos] == '.') {
    const size_t start = ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    const size_t len = pos - start;
    if (len == 0 || len > 9) return std::nullopt;
    frac = digits(text, start, len);
    for (size_t i = len; i < 9; ++i) frac *= 10;
  }

  int64_t offset = 0;
  if (pos < text.size() && text[pos] == 'Z') {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const int64_t oh = digits(text, pos + 1, 2), om = digits(text, pos + 4, 2);
    if (oh < 0 || om < 0 || text[pos + 3] != ':' || oh > 23 || om > 59) return std::nullopt;
    offset = (oh * 60 + om) * 60 * (text[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;

  // Days count in an int in some C++ libraries (libc++): widened before
  // they become seconds.
  const int64_t days = sys_days(date).time_since_epoch().count();
  const int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second - offset;
  // Nanoseconds in 64 bits reach about 292 years either side of 1970.
  constexpr int64_t kMaxSecs = INT64_MAX / 1'000'000'000 - 1;
  if (secs > kMaxSecs || secs < -kMaxSecs) return std::nullopt;
  return WallClock::time_point(duration_cast<WallClock::duration>(Nanos(secs * 1'000'000'000 + frac)));
}

}  // namespace base
