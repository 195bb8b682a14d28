/*
 * Holds both DurationMS overloads to one rule: milliseconds cut toward zero, and 0 for input that
 * gives no usable number.
 */
#include "ingest/report/report.h"

#include <gtest/gtest.h>

#include <limits>

namespace report {
namespace {

TEST(DurationMS, TruncatesSecondsTowardZero) {
  EXPECT_EQ(DurationMS(0.0), 0);
  EXPECT_EQ(DurationMS(1.2345), 1234);
  EXPECT_EQ(DurationMS(0.0009), 0);
  // Flooring -1555.9 would give -1556.
  EXPECT_EQ(DurationMS(-1.5559), -1555);
  EXPECT_EQ(DurationMS(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(DurationMS(std::numeric_limits<double>::infinity()), 0);
  // Finite even after scaling, so only the range check catches it.
  EXPECT_EQ(DurationMS(1e300), 0);
}

TEST(DurationMS, ReadsDecimalTextOrGivesZero) {
  // "nan" parses and becomes 0 only in the double overload; "+-1" keeps its plus, which from_chars
  // refuses.
  const struct {
    std::string_view text;
    int64_t want;
  } cases[] = {
      {"0.25", 250}, {"12", 12000}, {"+2", 2000}, {".5", 500}, {"1e-2", 10}, {"3.", 3000},
      {"", 0},       {"1,234.5", 0}, {"0,5", 0},  {" 1", 0},   {"1s", 0},    {"1.2.3", 0},
      {"+", 0},      {"+-1", 0},     {"nan", 0},  {"1e999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DurationMS(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace report
