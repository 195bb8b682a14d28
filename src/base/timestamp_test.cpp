#include "base/timestamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace base {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

// Sets the environment variable, or removes it for a null value.
void setVariable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
#endif
}

// Runs a test body with TZ set, restoring the previous zone afterwards.
class ZoneTest : public ::testing::Test {
 protected:
  void UseZone(const char* zone) {
    setVariable("TZ", zone);
    tzset();
  }
  void TearDown() override {
    setVariable("TZ", saved_ ? saved_->c_str() : nullptr);
    tzset();
  }

 private:
  // Initialised when the fixture is constructed, before a test body can call UseZone. The value is
  // copied because setenv may invalidate the pointer that getenv returned.
  std::optional<std::string> saved_ = getenv("TZ") ? std::optional<std::string>(getenv("TZ")) : std::nullopt;
};

WallClock::time_point at(int64_t secs, int64_t nanos = 0) {
  return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(seconds(secs) + nanoseconds(nanos)));
}

TEST_F(ZoneTest, FormatsLocalTimeWithOffsetAndTrimmedFraction) {
  UseZone("UTC0");
  EXPECT_EQ(FormatRFC3339Nano(at(1714557600)), "2024-05-01T10:00:00Z");
  EXPECT_EQ(FormatRFC3339Nano(at(1714557600, 120'000'000)), "2024-05-01T10:00:00.12Z");
  EXPECT_EQ(FormatRFC3339Nano(at(1714557600, 1)), "2024-05-01T10:00:00.000000001Z");
  // POSIX zone strings count hours west of Greenwich as positive, so -05:30 here means an offset
  // of +05:30 in the output.
  UseZone("XST-05:30");
  EXPECT_EQ(FormatRFC3339Nano(at(1714557600, 500'000'000)), "2024-05-01T15:30:00.5+05:30");
  UseZone("XST+03");
  EXPECT_EQ(FormatRFC3339Nano(at(1714557600)), "2024-05-01T07:00:00-03:00");
}

TEST_F(ZoneTest, ParsesWhatItFormats) {
  UseZone("XST-05:30");
  // The third time lies before 1970 with a non-zero fraction, which exercises the borrow from the
  // seconds.
  for (const auto t : {at(0), at(1714557600, 123456789), at(-86400 * 365, 7), at(4102444800, 999'999'999)}) {
    const auto parsed = ParseRFC3339(FormatRFC3339Nano(t));
    ASSERT_TRUE(parsed) << FormatRFC3339Nano(t);
    EXPECT_EQ(*parsed, t);
  }
}

TEST(ParseRFC3339, AcceptsOffsetsAndRejectsMalformedTexts) {
  EXPECT_EQ(ParseRFC3339("2024-05-01T12:00:00+02:00"), at(1714557600));
  EXPECT_EQ(ParseRFC3339("2024-05-01T08:30:00.25-01:30"), at(1714557600, 250'000'000));
  // Most of these break the syntax or a field's range; the year 9999 is well formed but lies
  // beyond what 64-bit nanoseconds can hold.
  for (const char* bad :
       {"", "2024-05-01", "2024-05-01T10:00:00", "2024-05-01 10:00:00Z", "2024-13-01T10:00:00Z", "2023-02-29T10:00:00Z",
        "2024-05-01T24:00:00Z", "2024-05-01T10:00:00.Z", "2024-05-01T10:00:00.1234567891Z", "2024-05-01T10:00:00+0200",
        "2024-05-01T10:00:00Zjunk", "9999-01-01T00:00:00Z", "garbage"}) {
    EXPECT_FALSE(ParseRFC3339(bad)) << bad;
  }
}

}  // namespace
}  // namespace base
