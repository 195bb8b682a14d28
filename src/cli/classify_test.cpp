#include "cli/classify.h"

#include <gtest/gtest.h>

#include "cli/errors_testing.h"
#include "cli/ops/errors.h"
#include "client/errors.h"

namespace cli {
namespace {

TEST(UsageIfInput, KeepsServiceAndNotFoundErrors) {
  const base::Error api = base::Make<client::APIError>(403, "forbidden", "no");
  const base::Error transport = base::Make<client::TransportError>("GET", "https://x", base::New("refused"));
  const base::Error missing = ops::notFound("sprint", "S9");
  // Wrapping must not hide the service error, since the whole chain is searched.
  EXPECT_EQ(codeOf(usageIfInput(base::Wrap(api, "product p: no"))), -1);
  EXPECT_EQ(codeOf(usageIfInput(transport)), -1);
  EXPECT_EQ(codeOf(usageIfInput(missing)), -1);
  EXPECT_EQ(codeOf(usageIfInput(base::New("no sprint is active"))), 1);
  EXPECT_EQ(codeOf(usageIfInput(base::Make<ops::AmbiguousError>("component", "a", std::vector<std::string>{}))), 1);
  EXPECT_FALSE(usageIfInput(base::Error()));
  EXPECT_TRUE(isAPIError(base::Wrap(transport, "x")));
}

// A reverse search limited to position 0 is a prefix test, so the version and platform may vary.
TEST(UserAgent, NamesVersionAndPlatform) { EXPECT_EQ(userAgent().rfind("ruvelo/", 0), 0u); }

}  // namespace
}  // namespace cli
