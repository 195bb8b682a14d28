// The neutral form of a test run that every report parser produces: one
// result per finished test, and the packages that failed without a test to
// show for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Status words of a Result.
inline constexpr std::string_view kPassed = "passed";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kSkipped = "skipped";

// Report formats; "auto" asks for detection, the others name a parser.
inline constexpr std::string_view kAuto = "auto";
inline constexpr std::string_view kGoJSON = "go-json";
inline constexpr std::string_view kGoText = "go-text";
inline constexpr std::string_view kJUnit = "junit";
inline constexpr std::array<std::string_view, 4> kFormats = {kAuto, kGoJSON, kGoText, kJUnit};

// Identifier styles: qualified by package path or class name (the default),
// or the bare test name.
inline constexpr std::string_view kStylePackage = "package";
inline constexpr std::string_view kStyleName = "name";

struct Result {
  std::string Identifier;
  std::string Status;  // kPassed, kFailed or kSkipped
  std::string Output;  // captured output, failed tests only
  int64_t DurationMS = 0;

  friend bool operator==(const Result&, const Result&) = default;
};

struct Report {
  std::vector<Result> Results;
  std::vector<std::string> Errors;  // one per package that failed outside its tests
};

// Whole milliseconds of a duration in seconds, truncated toward zero; 0 when
// the value is not a finite number that fits.
int64_t DurationMS(double seconds);

// The same for seconds written as a decimal number ("0.25", "1e-3", "+2");
// 0 when the text is not such a number.
int64_t DurationMS(std::string_view seconds);

}  // namespace report
