// A change goes to the service at most once: when the connection it went
// out on ends without an answer, the command fails and says the change may
// have been made, instead of sending it again. Reads are still retried.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "json/json.h"
#include "mock/control.h"
#include "support/mock_product.h"
#include "support/reports.h"

namespace {

using namespace testing_support;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::string_view kMayHaveApplied = "; the change may have been applied; check before running it again\n";

class WriteOnce : public MockProductTest {
 protected:
  // The requests received with this method, and whether each came on a
  // connection that an earlier request had already used.
  struct Sent {
    int count = 0;
    bool onUsedConnection = false;
  };
  static Sent sent(const std::string& method) {
    Sent out;
    std::set<std::string> used;
    for (const auto& r : mock().requests()) {
      const std::string connection = r["connection"].get<std::string>();
      if (r["method"].get<std::string>() == method) {
        ++out.count;
        out.onUsedConnection = out.onUsedConnection || used.contains(connection);
      }
      used.insert(connection);
    }
    return out;
  }
};

TEST_F(WriteOnce, AWriteWhoseConnectionEndsUnansweredIsNotSentAgain) {
  struct Case {
    std::vector<std::string> args;
    std::string method, path;
    // The command reads before it writes, so the write goes out on a
    // connection kept alive from those reads.
    bool reusesConnection = true;
  };
  const std::vector<Case> cases = {
      {{"comment", "add", "FR-1", "--body", "agreed"}, "POST", productPath("/comments")},
      {{"req", "status", "FR-4", "in", "progress"}, "PATCH", productPath("/requirements/*")},
      {{"doc", "delete", "DOC-3", "--yes"}, "DELETE", productPath("/documents/*")},
      // A single request, on a new connection: libcurl does not try it
      // again by itself, and the failure is the same.
      {{"constraint", "update", "AC-1", "--compliance", "met"}, "PATCH", productPath("/constraints/AC-1"), false},
      {{"api", "PUT", "products/{product}/requirements/FR-1", "--data", "{}"}, "PUT", productPath("/requirements/FR-1"),
       false},
  };
  for (const std::string drop : {"close", "reset"}) {
    for (const Case& c : cases) {
      const std::string label = drop + ": " + c.args[0] + " " + c.args[1];
      mock().clearRequests();
      mock().fault({.Method = c.method, .Path = c.path, .Drop = drop});
      const Outcome o = ruvelo(c.args);
      EXPECT_EQ(o.code, 2) << label << "\n" << o.err;
      EXPECT_EQ(o.out, "") << label;
      EXPECT_THAT(o.err, StartsWith("ruvelo: " + c.method + " " + mock().url() + "/api/v1/products/")) << label;
      EXPECT_THAT(o.err, EndsWith(kMayHaveApplied)) << label;
      const Sent s = sent(c.method);
      EXPECT_EQ(s.count, 1) << label;
      EXPECT_EQ(s.onUsedConnection, c.reusesConnection) << label;
      mock().clearFaults();
    }
  }
}

TEST_F(WriteOnce, SyncStopsAtTheCreateWhoseConnectionEnded) {
  // The report's four tests have no test cases yet; they are created in
  // name order, and the third create's connection ends unanswered.
  mock().clearRequests();
  mock().fault({.Method = "POST", .Path = productPath("/test-cases"), .Drop = "close", .Skip = 2});
  const Outcome o = ruvelo({"test", "sync", reportFile("pytest.xml")});
  EXPECT_EQ(o.code, 2) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_THAT(o.err, StartsWith("ruvelo: POST " + mock().url() + productPath("/test-cases: ")));
  EXPECT_THAT(o.err, EndsWith(kMayHaveApplied));
  EXPECT_EQ(sent("POST").count, 3);

  // The two created before it stay; the fourth was never asked for.
  const Outcome dry = ruvelo({"test", "sync", reportFile("pytest.xml"), "--dry-run"});
  EXPECT_EQ(dry.out,
            "2 test cases would create, 2 already existed\n"
            "  tests.test_split.test_network  test_network (tests.test_split)\n"
            "  tests.test_split.test_remainder  test_remainder (tests.test_split)\n");
}

TEST_F(WriteOnce, AReadWhoseConnectionEndsUnansweredIsTriedAgain) {
  for (const std::string drop : {"close", "reset"}) {
    mock().clearRequests();
    mock().fault({.Method = "GET", .Path = productPath("/requirements/FR-1"), .Drop = drop});
    const Outcome o = ruvelo({"req", "show", "FR-1", "-o", "json"});
    EXPECT_EQ(o.code, 0) << drop << "\n" << o.err;
    EXPECT_THAT(o.out, HasSubstr("\"identifier\": \"FR-1\"")) << drop;
  }
}

}  // namespace
