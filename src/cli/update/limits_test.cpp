#include "cli/update/limits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace update {
namespace {

// Hands out its text a few bytes at a time, then fails if told to.
class trickle final : public base::Reader {
 public:
  trickle(std::string text, bool failAtEnd) : text_(std::move(text)), fail_(failAtEnd) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    if (pos_ == text_.size() && fail_) return base::New("connection reset");
    const size_t n = std::min({size, size_t{3}, text_.size() - pos_});
    std::copy_n(text_.data() + pos_, n, buf);
    pos_ += n;
    return n;
  }

 private:
  std::string text_;
  size_t pos_ = 0;
  bool fail_;
};

TEST(ReadLimited, ReadsUpToTheLimitAndNoFurther) {
  trickle exact("0123456789", false);
  const auto got = readLimited(exact, 10, "list");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "0123456789");

  trickle empty("", false);
  EXPECT_EQ(*readLimited(empty, 0, "list"), "");

  trickle over("0123456789A", false);
  const auto big = readLimited(over, 10, "https://example.test/SHA256SUMS");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().Message(), "https://example.test/SHA256SUMS: larger than 10 bytes");

  trickle broken("0123", true);
  const auto failed = readLimited(broken, 10, "list");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().Message(), "list: connection reset");
}

}  // namespace
}  // namespace update
