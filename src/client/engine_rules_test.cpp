/*
 * Checks the rules that every engine shares without opening a connection: tables of inputs go
 * straight into FollowRedirect and CheckRequest, and the results are compared field by field or by
 * exact message. An empty expected string marks the other outcome in both tables: no redirect to
 * follow in the first, an accepted request in the second. The last test pins the wording and the
 * kind of the time limit and redirect errors. Rows share no state, so they can be added or
 * reordered freely.
 */
#include "client/engine_rules.h"

#include <gtest/gtest.h>

namespace client {
namespace {

using namespace std::chrono_literals;

TEST(EngineRules, RedirectsLeadWhereTheLocationSays) {
  struct Case {
    std::string from, method;
    int status;
    std::string location;
    // "" when the answer is no redirect to follow.
    std::string to, toMethod;
    // Compared only when a redirect is expected; rows with an empty target set both to false just
    // to fill the struct.
    bool keepsBody, keepsAuthorization;
  };
  // Relative locations resolve against the request's URL. From /api/v1/x, "y/../z?k=v" replaces
  // the last segment x, giving /api/v1/y/../z, and the dots then remove y, which leaves
  // /api/v1/z?k=v. "?page=2" keeps the whole path and sets only the query.
  const std::vector<Case> cases = {
      {"https://a.test/api/v1/x?q=1", "GET", 302, "/landing", "https://a.test/landing", "GET", true, true},
      {"https://a.test/api/v1/x", "GET", 301, "y/../z?k=v", "https://a.test/api/v1/z?k=v", "GET", true, true},
      {"https://a.test/api/v1/x", "GET", 308, "?page=2", "https://a.test/api/v1/x?page=2", "GET", true, true},
      {"https://a.test/x", "GET", 302, "/login?next=https://b.test/", "https://a.test/login?next=https://b.test/", "GET",
       true, true},
      {"https://a.test/x", "GET", 302, "//b.test/y", "https://b.test/y", "GET", true, false},
      // Authorization stays only on the same scheme, host and port; the
      // default port written out is the same port.
      {"https://a.test/x", "GET", 307, "https://A.TEST:443/y", "https://A.TEST:443/y", "GET", true, true},
      {"https://a.test/x", "GET", 307, "http://a.test/y", "http://a.test/y", "GET", true, false},
      {"https://a.test/x", "GET", 307, "https://a.test:8443/y", "https://a.test:8443/y", "GET", true, false},
      {"https://a.test/x", "GET", 302, "https://b.test/y", "https://b.test/y", "GET", true, false},
      // A POST answered 301, 302 or 303 becomes a GET without body; 307 and
      // 308 keep method and body; 303 turns any method but HEAD into GET.
      {"https://a.test/x", "POST", 302, "/y", "https://a.test/y", "GET", false, true},
      {"https://a.test/x", "POST", 301, "/y", "https://a.test/y", "GET", false, true},
      {"https://a.test/x", "POST", 307, "/y", "https://a.test/y", "POST", true, true},
      {"https://a.test/x", "PATCH", 302, "/y", "https://a.test/y", "PATCH", true, true},
      {"https://a.test/x", "DELETE", 303, "/y", "https://a.test/y", "GET", false, true},
      {"https://a.test/x", "HEAD", 303, "/y", "https://a.test/y", "HEAD", true, true},
      // Not redirects to follow.
      {"https://a.test/x", "GET", 200, "/y", "", "", false, false},
      {"https://a.test/x", "GET", 304, "/y", "", "", false, false},
      {"https://a.test/x", "GET", 302, "  ", "", "", false, false},
      {"https://a.test/x", "GET", 302, "ftp://b.test/y", "", "", false, false},
      {"https://a.test/x", "GET", 302, "file:///etc/passwd", "", "", false, false},
      {"https://a.test/x", "GET", 302, "mailto:a@b.test", "", "", false, false},
      {"https://a.test/x", "GET", 302, "https:///y", "", "", false, false},
  };
  for (const Case& c : cases) {
    const std::string label = c.method + " " + c.from + " " + std::to_string(c.status) + " " + c.location;
    // ParseURL's result is dereferenced at once, so each from in the table has to be a valid URL.
    const std::optional<Redirect> r = FollowRedirect(*ParseURL(c.from), c.method, c.status, c.location);
    if (c.to.empty()) {
      EXPECT_FALSE(r.has_value()) << label;
      continue;
    }
    // An ASSERT, because the lines below look into r and must not run without a value.
    ASSERT_TRUE(r.has_value()) << label;
    EXPECT_EQ(r->url.String(), c.to) << label;
    EXPECT_EQ(r->method, c.toMethod) << label;
    EXPECT_EQ(r->keepsBody, c.keepsBody) << label;
    EXPECT_EQ(r->keepsAuthorization, c.keepsAuthorization) << label;
  }
}

TEST(EngineRules, RequestsUnfitToSendAreRefused) {
  struct Case {
    Request req;
    std::string error;
  };
  // Each refused row breaks a single rule, so its message shows which check caught it. The value
  // with a NUL is built with an explicit length of 2; from the bare literal the string would end
  // before the NUL and be the acceptable "1".
  const std::vector<Case> cases = {
      {{.method = "GET", .url = "https://a.test/", .headers = {{"X-A", "1"}, {"X-B", ""}}}, ""},
      {{.method = "GE T", .url = "https://a.test/"}, "invalid method \"GE T\""},
      {{.method = "GET", .url = "ftp://a.test/"}, "unsupported protocol scheme \"ftp\""},
      {{.method = "GET", .url = "http:///x"}, "no host in request URL"},
      {{.method = "GET", .url = "https://a.test/", .headers = {{"X-A", "1\r\nX-B: 2"}}},
       "invalid header field \"X-A\""},
      {{.method = "GET", .url = "https://a.test/", .headers = {{"X-A", std::string("1\0", 2)}}},
       "invalid header field \"X-A\""},
      {{.method = "GET", .url = "https://a.test/", .headers = {{"X A", "1"}}}, "invalid header field \"X A\""},
  };
  for (const Case& c : cases) {
    const base::Result<URL> url = CheckRequest(c.req);
    // An accepted request reads as "", so one comparison covers both outcomes.
    EXPECT_EQ(url.ok() ? "" : url.error().Message(), c.error) << c.req.method << " " << c.req.url;
  }
}

TEST(EngineRules, ATimeLimitReadsAsAnExpiredDeadline) {
  for (const auto& [limit, text] : std::vector<std::pair<std::chrono::milliseconds, std::string>>{
           {200ms, "timed out after 200ms"}, {30s, "timed out after 30s"}, {1500ms, "timed out after 1.5s"}}) {
    const base::Error e = TimeLimitError(limit);
    EXPECT_EQ(e.Message(), text);
    EXPECT_TRUE(e.Is(base::ErrDeadlineExceeded()));
  }
  // The text spells out the 10 of kMaxRedirects, so a change of that constant concerns this line
  // too.
  EXPECT_EQ(TooManyRedirectsError().Message(), "stopped after 10 redirects");
  EXPECT_NE(TooManyRedirectsError().As<PersistentError>(), nullptr);
}

}  // namespace
}  // namespace client
