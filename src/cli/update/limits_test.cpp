/*
 * Checks readLimited at its limit, one byte past it, on empty input and on a failing reader.
 */
#include "cli/update/limits.h"

#include <gtest/gtest.h>

#include "base/io_testing.h"

namespace update {
namespace {

using base::testing::TrickleReader;

TEST(ReadLimited, ReadsUpToTheLimitAndNoFurther) {
  TrickleReader exact("0123456789", 3);
  const auto got = readLimited(exact, 10, "list");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "0123456789");

  // A limit of 0 still allows a read of one byte, which is how the end of the input is seen.
  TrickleReader empty("", 3);
  EXPECT_EQ(*readLimited(empty, 0, "list"), "");

  TrickleReader over("0123456789A", 3);
  const auto big = readLimited(over, 10, "https://example.test/SHA256SUMS");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().Message(), "https://example.test/SHA256SUMS: larger than 10 bytes");

  // A failure after some bytes returns the error alone, not the part already read.
  TrickleReader broken("0123", 3, base::New("connection reset"));
  const auto failed = readLimited(broken, 10, "list");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Message(), "list: connection reset");
}

}  // namespace
}  // namespace update
