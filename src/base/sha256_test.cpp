#include "base/sha256.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(SHA256Hex, KnownDigests) {
  EXPECT_EQ(SHA256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(SHA256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Embedded NUL bytes are data, not the end of the input.
  EXPECT_NE(SHA256Hex(std::string_view("a\0b", 3)), SHA256Hex("a"));
}

}  // namespace
}  // namespace base
