// The neutral form of a test run that every report parser produces: one
// result per finished test, and the packages that failed without a test to
// show for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Status words of a Result.
inline constexpr std::string_view kPassed = "passed";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kSkipped = "skipped";

// Report format names; "auto" asks for detection, the others name a
// parser. The table of formats (ingest/formats.h) lists them.
inline constexpr std::string_view kAuto = "auto";
inline constexpr std::string_view kGoJSON = "go-json";
inline constexpr std::string_view kGoText = "go-text";
inline constexpr std::string_view kJUnit = "junit";
inline constexpr std::string_view kTRX = "trx";
inline constexpr std::string_view kNUnit3 = "nunit3";
inline constexpr std::string_view kXUnit2 = "xunit2";
inline constexpr std::string_view kCucumber = "cucumber";
inline constexpr std::string_view kTAP = "tap";

// Identifier styles: qualified by package path or class name (the default),
// or the bare test name.
inline constexpr std::string_view kStylePackage = "package";
inline constexpr std::string_view kStyleName = "name";

struct Result {
  std::string Identifier;
  // kPassed, kFailed or kSkipped: it points at one of those constants,
  // which keeps a result small; never at a text of shorter life.
  std::string_view Status;
  std::string Output;  // captured output, failed tests only
  int64_t DurationMS = 0;
  // Where a failed test failed, when the report says: 1 + the index of the
  // place in its report's Locations, 0 for none. An index keeps the many
  // results without one small.
  uint32_t Where = 0;

  friend bool operator==(const Result&, const Result&) = default;
};

// A place in the tested code: a path as the report writes it, and a line
// from 1.
struct Location {
  std::string File;
  int64_t Line = 0;

  friend bool operator==(const Location&, const Location&) = default;
};

struct Report {
  std::vector<Result> Results;
  std::vector<std::string> Errors;  // one per package that failed outside its tests
  std::vector<Location> Locations;  // the places that results' Where name
};

// Adds the place to a report's table and returns what a result's Where
// holds for it; 0, and nothing added, for a place without a file or line.
uint32_t AddLocation(std::vector<Location>& table, Location at);

// Whole milliseconds of a duration in seconds, truncated toward zero; 0 when
// the value is not a finite number that fits.
int64_t DurationMS(double seconds);

// The same for seconds written as a decimal number ("0.25", "1e-3", "+2");
// 0 when the text is not such a number.
int64_t DurationMS(std::string_view seconds);

}  // namespace report
