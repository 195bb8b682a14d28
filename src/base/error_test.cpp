/*
 * Checks that causes can be found below layers of wrapping and joining, and that absent errors
 * drop out of a join.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// A typed error with a number, so that the test can tell which value As reached.
class codeError final : public ErrorValue {
 public:
  explicit codeError(int code) : code(code) {}
  std::string Text() const override { return "code " + std::to_string(code); }
  int code;
};

TEST(Error, TypedCausesStayReachableThroughWrapping) {
  const Error sentinel = New("sentinel");
  const Error typed = Make<codeError>(7);
  const Error wrapped = Wrap(Wrap(typed, "inner: " + typed.Message()), "outer: inner: code 7");
  EXPECT_EQ(wrapped.Message(), "outer: inner: code 7");
  ASSERT_NE(wrapped.As<codeError>(), nullptr);
  EXPECT_EQ(wrapped.As<codeError>()->code, 7);

  // The sentinel lies two levels down, under the join and the wrap, so Is must recurse twice.
  const Error joined = Join({Error(), Wrap(sentinel, "x"), typed});
  EXPECT_EQ(joined.Message(), "x\ncode 7");
  EXPECT_TRUE(joined.Is(sentinel));
  EXPECT_FALSE(joined.Is(New("sentinel")));  // identity, not text
  EXPECT_NE(joined.As<codeError>(), nullptr);
  EXPECT_FALSE(Join({Error(), Error()}));
}

}  // namespace
}  // namespace base
