// The background update check's state file: when the latest release was
// last fetched, and which version it was.
#pragma once

#include <string>

#include "base/error.h"
#include "base/timestamp.h"
#include "json/record.h"

namespace update {

// The file's record; CheckedAt is an RFC 3339 timestamp with fractional
// seconds and the zone offset.
struct State {
  std::string CheckedAt;
  std::string Latest;

  static constexpr auto Fields() {
    return json::fields(json::field("checked_at", &State::CheckedAt),
                        json::field("latest", &State::Latest, json::omitempty));
  }
};

// What LoadState found: the zero time point and no version for a file that
// is missing, unreadable or damaged.
struct LastCheck {
  base::WallClock::time_point checkedAt{};
  std::string latest;
};

LastCheck LoadState(const std::string& path);

// Writes the state atomically, creating its directory (owner only) when
// missing; a reader sees either the old file or the new one.
base::Error SaveState(const std::string& path, base::WallClock::time_point checkedAt, const std::string& latest);

}  // namespace update
