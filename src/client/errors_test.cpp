/*
 * Checks how error answers become text and how their status is recognised. The first test runs
 * bodies through ParseError and compares the rendered message, then reads the parsed fields
 * directly; the second asks the status predicates about plain, wrapped and unrelated errors.
 */
#include "client/errors.h"

#include <gtest/gtest.h>

#include "client/http.h"

namespace client {
namespace {

TEST(ParseError, ReadsTheErrorBodyOrTheFirstLineOfText) {
  struct Case {
    int status;
    std::string body;
    std::string want;
  };
  // The 201 and 200 character bodies sit on either side of the length limit: the first falls back
  // to the reason phrase, the second is kept whole. The two 400 bodies hold no usable error
  // object, so their raw JSON becomes the message.
  const std::vector<Case> cases = {
      {404, R"({"error":{"code":"not_found","message":"requirement FR-9 not found"}})",
       "requirement FR-9 not found (not_found, HTTP 404)"},
      {403, R"({"error":{"code":"forbidden","message":""}})", "Forbidden (forbidden, HTTP 403)"},
      {409, R"({"error":{"message":"stale revision"}})", "stale revision (HTTP 409)"},
      {500, "  database unavailable\r\nstack trace follows\n", "database unavailable (HTTP 500)"},
      {502, "<!DOCTYPE html>\n<html><body><h1>502 Bad Gateway</h1></body></html>", "Bad Gateway (HTTP 502)"},
      {503, std::string(201, 'x'), "Service Unavailable (HTTP 503)"},
      {503, std::string(200, 'x'), std::string(200, 'x') + " (HTTP 503)"},
      {400, R"({"error":"bad"})", R"({"error":"bad"} (HTTP 400))"},
      {400, R"({"error":{"code":"","message":""}})", R"({"error":{"code":"","message":""}} (HTTP 400))"},
      {401, "", "Unauthorized (HTTP 401)"},
      {599, "", " (HTTP 599)"},
  };
  for (const Case& c : cases) {
    const Response r{.status = c.status, .body = c.body};
    EXPECT_EQ(ParseError(r).Message(), c.want) << c.body;
    EXPECT_EQ(parseAPIError(r).StatusCode, c.status);
  }
  const APIError e = parseAPIError(Response{.status = 404, .body = R"({"error":{"code":"gone","message":"m"}})"});
  EXPECT_EQ(e.Code, "gone");
  EXPECT_EQ(e.Message, "m");
}

TEST(ParseError, StatusPredicatesLookThroughWrapping) {
  const base::Error unauthorized = ParseError(Response{.status = 401});
  // The wrapper's own text is irrelevant: the predicates must reach the APIError underneath.
  const base::Error wrapped = base::Wrap(unauthorized, "whoami: " + unauthorized.Message());
  EXPECT_TRUE(IsUnauthorized(wrapped));
  EXPECT_FALSE(IsForbidden(wrapped));
  EXPECT_FALSE(IsNotFound(wrapped));
  EXPECT_TRUE(IsForbidden(ParseError(Response{.status = 403})));
  EXPECT_TRUE(IsNotFound(ParseError(Response{.status = 404})));
  // Wording alone does not count, since this error carries no status.
  EXPECT_FALSE(IsNotFound(base::New("not found")));
}

}  // namespace
}  // namespace client
