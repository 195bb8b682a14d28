/*
 * Pins the exact escaped text of segments and queries, where blanks, separators and non-ASCII
 * bytes each have their own outcome.
 */
#include "client/paths.h"

#include <gtest/gtest.h>

namespace client {
namespace {

TEST(Paths, SegmentsStaySegments) {
  EXPECT_EQ(productPath("acme/web"), "/products/acme%2Fweb");
  EXPECT_EQ(productPath("p1", {"requirements", "FR 12"}), "/products/p1/requirements/FR%2012");
  EXPECT_EQ(escapeSegment("a$&+:=@b-_.~"), "a$&+:=@b-_.~");
  // The last character is two bytes in UTF-8, C3 A4, and each byte is escaped on its own.
  EXPECT_EQ(escapeSegment("/;,?#%ä"), "%2F%3B%2C%3F%23%25%C3%A4");
}

TEST(Paths, QueryKeysSortedEmptyDropped) {
  EXPECT_EQ(withQuery("/r", {{"kind", "task"}, {"status_id", ""}}), "/r?kind=task");
  EXPECT_EQ(withQuery("/r", {{"kind", ""}}), "/r");
  EXPECT_EQ(withQuery("/d", {{"q", "two words"}, {"body", flag(true)}, {"state", ""}}), "/d?body=true&q=two+words");
  // Unescaped, the "&" and "=" inside this value would read as a second key.
  EXPECT_EQ(withQuery("/c", {{"owner_id", "a&b=c/d"}}), "/c?owner_id=a%26b%3Dc%2Fd");
}

}  // namespace
}  // namespace client
