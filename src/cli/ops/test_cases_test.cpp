#include "cli/ops/test_cases.h"

#include <gtest/gtest.h>

namespace ops {
namespace {

TEST(TestTitle, NamesTheTestAndTheLastElementOfItsQualifier) {
  const struct {
    std::string_view identifier, title;
  } cases[] = {
      {"TestAdd", "TestAdd"},
      {"internal/calc.TestAdd", "TestAdd (calc)"},
      {"example.com/app/calc.TestAdd", "TestAdd (calc)"},
      {"com.acme.CalcTest.testAdd", "testAdd (com.acme.CalcTest)"},
      {"example.com/app/calc.TestSplit/by_shares", "example.com/app/calc.TestSplit/by_shares"},
      {".hidden", ".hidden"},
      {"currency display formats euros", "currency display formats euros"},
  };
  for (const auto& c : cases) EXPECT_EQ(testTitle(c.identifier), c.title) << c.identifier;
}

TEST(IsSubtest, LooksForAParentInTheRun) {
  const std::set<std::string, std::less<>> run = {"p.TestA", "p.TestA/x/y", "example.com/app"};
  EXPECT_TRUE(isSubtest("p.TestA/x", run));
  EXPECT_TRUE(isSubtest("p.TestA/x/y/z", run));  // its parent p.TestA/x/y is in the run
  EXPECT_FALSE(isSubtest("p.TestA", run));
  EXPECT_FALSE(isSubtest("p.TestB/x", run));  // a subtest without its parent stands alone
  // A cut inside the package path matches only an identifier of the run.
  EXPECT_TRUE(isSubtest("example.com/app/calc.TestB", run));
  EXPECT_FALSE(isSubtest("example.com/lib/calc.TestB", run));
}

}  // namespace
}  // namespace ops
