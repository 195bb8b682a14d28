// The bundled mock service as a process: start and stop, seed checks,
// authentication, scripted faults and the request log, over real HTTP.
#include "support/mock_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "support/http.h"
#include "support/process.h"

namespace {

using namespace testing_support;

// The token goes into a whole header line, because Fetch takes each header as one "Name: value"
// string.
std::string bearer(const char* token) { return std::string("Authorization: Bearer ") + token; }

// rest is appended as it is, so it has to begin with a slash, or be empty to address the product
// itself.
std::string productPath(const MockService& m, const std::string& rest) {
  return m.url() + "/api/v1/products/" + kDemoProduct + rest;
}

TEST(MockService, StartsAndStopsLeavingNoProcess) {
  // Declared outside the inner block so that the process id outlives the mock, whose destructor
  // has to end the process.
  pid_t pid;
  {
    MockService mock;
    pid = mock.pid();
    const HttpReply r = Fetch({.url = mock.url() + "/api/v1/version"});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"data":{"version":"2.14.0","api_level":1}})");
  }
  // Signal 0 delivers nothing and only asks whether the process exists. An exited child that
  // nobody has waited for still counts as existing, so ESRCH shows that the mock was reaped as
  // well as stopped.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(MockService, StopsWhenItsStandardInputEnds) {
  MockService mock;
  EXPECT_EQ(mock.closeStdinAndWait(std::chrono::seconds(10)), 0);
}

TEST(MockService, ReportsTheAPILevelItIsGiven) {
  MockService mock({.args = {"--api-level=0"}});
  EXPECT_EQ(Fetch({.url = mock.url() + "/api/v1/version"}).body, R"({"data":{"version":"2.14.0","api_level":0}})");
}

TEST(MockService, RefusesABrokenSeed) {
  char path[] = "/tmp/ruvelo-mock-seed-XXXXXX";
  // mkstemp replaces the X's in path and creates the file. Only the name is needed from here on,
  // so the descriptor is closed and the stream below opens the file again.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The stream is a temporary, destroyed at the end of this statement, so the seed is flushed and
  // closed before the mock reads it.
  std::ofstream(path) << R"({"version": {"version": "1"}, "users": [], "tokens": [], "productz": []})";
  const Outcome o = run({.program = MockBinary(), .args = {"--seed", path}, .env = {{"PATH", "/usr/bin:/bin"}}});
  unlink(path);
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "ruvelo-mock: seed " + std::string(path) + ": unknown key \"productz\" in the seed\n");
}

TEST(MockService, ServesAGeneratedProductUnderTheDemoProductsID) {
  MockService mock({.args = {"--generate", "requirements=30,tasks=12,defects=5,seed=3"}});
  const HttpReply r = Fetch({.url = productPath(mock, "/requirements"), .headers = {bearer(kViewerToken)}});
  ASSERT_EQ(r.status, 200);
  // 42 is the 30 requirements plus the 12 tasks; the 5 defects are not in this list.
  EXPECT_EQ(json::Parse(r.body)->at("data").size(), 42u);

  // A bad --generate value ends with code 2, where a bad seed file ends with 1.
  const Outcome bad =
      run({.program = MockBinary(), .args = {"--generate", "epics=3"}, .env = {{"PATH", "/usr/bin:/bin"}}});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(bad.err.starts_with("ruvelo-mock: --generate: unknown key \"epics\"")) << bad.err;
}

TEST(MockService, ChecksTokensAndRoles) {
  MockService mock;
  const HttpReply anonymous = Fetch({.url = mock.url() + "/api/v1/products"});
  EXPECT_EQ(anonymous.status, 401);
  EXPECT_EQ(anonymous.headers.at("www-authenticate"), "Bearer");
  EXPECT_NE(anonymous.body.find(R"("code":"unauthorized")"), std::string::npos);
  EXPECT_EQ(Fetch({.url = mock.url() + "/api/v1/products", .headers = {bearer(kRevokedToken)}}).status, 401);
  EXPECT_EQ(Fetch({.url = mock.url() + "/api/v1/products", .headers = {bearer("rvl_nonsense")}}).status, 401);

  // One body serves all three posts, so only the token can change the status. The 201 for the
  // tester shows that the body is acceptable, and so that the two 403 answers are about
  // permission.
  const std::string comment =
      R"({"body":"x","owner_id":"7e57ca01-5e0f-4b7a-9a1d-3c2f1e0d9b8a","owner_type":"test_case"})";
  auto post = [&](const char* token) {
    return Fetch({.method = "POST",
                  .url = productPath(mock, "/comments"),
                  .headers = {bearer(token), "Content-Type: application/json"},
                  .body = comment})
        .status;
  };
  EXPECT_EQ(post(kViewerToken), 403);
  EXPECT_EQ(post(kReadOnlyToken), 403);
  EXPECT_EQ(post(kTesterToken), 201);
  // This answer is 404 where the refused writes above got 403: the product is reported as not
  // found, not as forbidden.
  EXPECT_EQ(Fetch({.url = productPath(mock, ""), .headers = {bearer(kOtherProductToken)}}).status, 404);
}

// A request without Content-Length has no body; the answer must not wait
// for the client to close the connection.
TEST(MockService, AnswersPostsWithoutBody) {
  MockService mock;
  const HttpReply r =
      Fetch({.method = "POST", .url = productPath(mock, "/documents/DOC-1/restore"), .headers = {bearer(kOwnerToken)}});
  EXPECT_EQ(r.status, 404);
  // Confirms that the client really sent no Content-Length; if it had sent "Content-Length: 0",
  // the case named above would not have been exercised.
  EXPECT_EQ(mock.requests()[0]["headers"].count("content-length"), 0u);
}

TEST(MockService, AnswersScriptedFaultsAndLogsRequests) {
  MockService mock({.basePath = "/ruvelo"});
  // root() leaves out the base path that url() includes.
  EXPECT_EQ(Fetch({.url = mock.root() + "/api/v1/version"}).status, 404);  // outside the base path

  // The path to match includes the base path but no query: the first request below carries one and
  // still gets this answer. With Times at 1 the fault is then used up, and the second request gets
  // the ordinary 200.
  mock::Fault busy{.Method = "GET",
                   .Path = "/ruvelo/api/v1/products",
                   .Times = 1,
                   .Status = 503,
                   .Headers = {{"Retry-After", "2"}},
                   .Body = R"({"error":{"code":"busy","message":"later"}})"};
  mock.fault(busy);
  // The body is unfinished JSON and the connection is closed after it, so the client has to report
  // a transfer error, not a short but successful reply.
  mock.fault({.Path = "/ruvelo/api/v1/version", .Body = R"({"data":)", .Close = true});
  // Drops the 404 request above, so that log[0] is the next request and the connection count at
  // the end starts from here.
  mock.clearRequests();

  const HttpReply first = Fetch({.url = mock.url() + "/api/v1/products?b=2&a=x+y", .headers = {bearer(kOwnerToken)}});
  EXPECT_EQ(first.status, 503);
  EXPECT_EQ(first.headers.at("retry-after"), "2");
  EXPECT_EQ(first.body, busy.Body);
  EXPECT_EQ(Fetch({.url = mock.url() + "/api/v1/products", .headers = {bearer(kOwnerToken)}}).status, 200);
  EXPECT_NE(Fetch({.url = mock.url() + "/api/v1/version"}).error, "");  // cut off in the middle

  // The session keeps its connection between requests. The replies are ignored, as only the log
  // and the connection count matter here.
  HttpSession session;
  for (int i = 0; i < 2; ++i) {
    session.Fetch({.method = "POST",
                   .url = productPath(mock, "/comments"),
                   .headers = {bearer(kOwnerToken), "Content-Type: application/json"},
                   .body = "{}"});
  }

  const json::Document log = mock.requests();
  // In order: two GETs of the products, the version request that was cut off, then the two posts.
  // A request answered by a fault is logged like the others.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["path"], "/ruvelo/api/v1/products");
  // The query is logged as sent: neither sorted nor decoded, with the plus sign still in it.
  EXPECT_EQ(log[0]["query"], "b=2&a=x+y");
  EXPECT_EQ(log[0]["authorization"], "bearer");
  EXPECT_EQ(log[0]["user"], "alice");
  // The version request carried no token, so the field is empty; with a token it holds the scheme
  // alone.
  EXPECT_EQ(log[2]["authorization"], "");
  EXPECT_EQ(log[3]["body"], "{}");
  EXPECT_EQ(log[3]["headers"]["content-type"], "application/json");
  EXPECT_EQ(json::Dump(log).find(kOwnerToken), std::string::npos);  // token values never reach the log
  EXPECT_EQ(mock.connections(), 4);                                 // three single requests, then two on one connection
}

}  // namespace
