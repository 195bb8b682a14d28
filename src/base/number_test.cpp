#include "base/number.h"

#include <gtest/gtest.h>

#include <string_view>

namespace base {
namespace {

// The same answers with either C++ library: what std::from_chars gives
// where it reads doubles.
TEST(FromChars, ReadsTheLongestDecimalNumber) {
  const struct {
    std::string_view text;
    std::errc ec;
    size_t length;  // of the number read
    double value;
  } cases[] = {
      {"1.5", std::errc(), 3, 1.5},
      {"-2e3s", std::errc(), 4, -2000},
      {".25", std::errc(), 3, 0.25},
      {"7.", std::errc(), 2, 7},
      {"1e", std::errc(), 1, 1},
      {"1e+x", std::errc(), 1, 1},
      {"0x10", std::errc(), 1, 0},
      {"1e-400", std::errc::result_out_of_range, 6, -1},
      {"1e400", std::errc::result_out_of_range, 5, -1},
      {"+1", std::errc::invalid_argument, 0, -1},
      {" 1", std::errc::invalid_argument, 0, -1},
      {"-.", std::errc::invalid_argument, 0, -1},
      {"inf", std::errc::invalid_argument, 0, -1},
      {"", std::errc::invalid_argument, 0, -1},
  };
  for (const auto& c : cases) {
    double value = -1;
    const auto [ptr, ec] = FromChars(c.text.data(), c.text.data() + c.text.size(), value);
    EXPECT_EQ(ec, c.ec) << c.text;
    EXPECT_EQ(ptr - c.text.data(), static_cast<ptrdiff_t>(c.length)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
}  // namespace base
