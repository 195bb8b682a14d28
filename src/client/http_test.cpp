/*
 * Runs real engines against small servers started inside the test process and checks what callers
 * of Engine::Perform rely on: what goes out, what comes back, how connections are shared, and how
 * failures read. Each test that needs a server registers its handlers first, then calls Start.
 * Each test also builds its own engines instead of using Engine::Shared(), so connection counts
 * are not disturbed by other tests. Failures are judged by kind as well as by message, since
 * callers act on the kind. Several tests measure elapsed time, and their bounds assume a machine
 * that is not badly overloaded.
 */
#include "client/http.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "base/fs_testing.h"
#include "base/io.h"
#include "client/h2_test_server.h"
#include "client/test_server.h"

namespace client {
namespace {

using namespace std::chrono_literals;
using testing::CancelledAfter;
using testing::ClosedPort;
using testing::Stall;
using testing::TestServer;

// No proxy and no certificate paths. Passing options explicitly keeps the process environment out
// of the tests; the engine's default constructor would read the proxy variables, SSL_CERT_FILE and
// SSL_CERT_DIR.
Engine::Options direct() { return Engine::Options{}; }

// A server whose one path answers only once the test is over.
struct SlowServer {
  // The order of these two members matters: they are destroyed last to first, so with the order
  // swapped the server would have to stop while its handler is still held in stall.
  TestServer srv;
  Stall stall;  // released first, so the server can stop
  SlowServer() {
    srv.server().Get("/slow", stall.handler());
    srv.Start();
  }
  std::string url() const { return srv.URL() + "/slow"; }
};

// Puts what the server saw on one line, so that a single comparison checks it all. A header that
// was not sent reads as empty, which keeps "length=" (no Content-Length) apart from "length=0" (an
// empty body announced).
std::string echoLine(const httplib::Request& req) {
  return req.method + " " + req.path + " type=" + req.get_header_value("Content-Type") +
         " length=" + req.get_header_value("Content-Length") + " body=" + req.body;
}

TEST(Engine, SendsMethodHeadersAndBodies) {
  TestServer srv;
  auto echo = [](const httplib::Request& req, httplib::Response& res) {
    // Sent back in a header of its own, so the expected lines need not repeat the Authorization
    // value that every case carries.
    res.set_header("X-Seen-Auth", req.get_header_value("Authorization"));
    res.set_content(echoLine(req), "text/plain");
  };
  srv.server().Get("/.*", echo).Post("/.*", echo).Patch("/.*", echo).Delete("/.*", echo);
  srv.Start();
  Engine engine(direct());

  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::vector<Header> headers;
    std::string want;
  };
  // The body's absence and its emptiness are different cases: PATCH with "" announces length 0,
  // DELETE with nullopt announces nothing. The 7 for POST is the byte count of {"a":1}.
  const std::vector<Case> cases = {
      {"GET", std::nullopt, {}, "GET /x type= length= body="},
      {"POST", "{\"a\":1}", {{"Content-Type", "application/json"}}, "POST /x type=application/json length=7 body={\"a\":1}"},
      // A body-less POST still says it has no body, and no form type is invented.
      {"POST", std::nullopt, {}, "POST /x type= length=0 body="},
      {"PATCH", "", {{"Content-Type", "application/json"}}, "PATCH /x type=application/json length=0 body="},
      {"DELETE", std::nullopt, {}, "DELETE /x type= length= body="},
  };
  for (const Case& c : cases) {
    Request req{.method = c.method, .url = srv.URL() + "/x", .headers = c.headers, .body = c.body};
    req.headers.push_back({"Authorization", "Bearer secret"});
    base::Result<Response> res = engine.Perform(base::Context(), req);
    ASSERT_TRUE(res.ok()) << c.method << ": " << res.error().Message();
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, c.want);
    // The names are spelled in other case than the server set them, to show that header() ignores
    // case.
    EXPECT_EQ(res->header("x-seen-auth"), "Bearer secret");
    EXPECT_EQ(res->header("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(res->header("X-Absent"), "");
  }
}

TEST(Engine, ReportsEveryStatusAsAResponse) {
  TestServer srv;
  srv.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_header("Retry-After", "7");
    res.set_content("busy", "text/plain");
  });
  srv.Start();
  Engine engine(direct());

  base::Result<Response> res = engine.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/gone"});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(res->header("Retry-After"), "7");
  EXPECT_EQ(res->body, "busy");

  // The server answers HEAD from its Get handler, so the headers describe "busy" but no body
  // follows. The engine must not wait for those four bytes.
  res = engine.Perform(base::Context(), {.method = "HEAD", .url = srv.URL() + "/gone"});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_EQ(res->status, 503);
  EXPECT_EQ(res->body, "");
}

TEST(Engine, ReusesOneConnectionForSequentialRequests) {
  TestServer srv;
  srv.server().Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
  srv.Start();
  Engine engine(direct());
  for (int i = 0; i < 20; ++i) {
    base::Result<Response> res = engine.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/ping"});
    ASSERT_TRUE(res.ok()) << res.error().Message();
  }
  // Twenty requests, one connection: after each answer it has to become available again for the
  // next request.
  EXPECT_EQ(srv.connections(), 1u);
}

TEST(Engine, ConcurrentRequestsKeepReusingConnections) {
  TestServer srv;
  srv.server().Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
  srv.Start();
  Engine engine(direct());
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        base::Result<Response> res = engine.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/ping"});
        // Threads count successes instead of asserting, because a failed ASSERT only returns from
        // the function it stands in, here the lambda. The total is judged after the join.
        if (res.ok() && res->body == "pong") ++ok;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok.load(), kThreads * kEach);
  // An upper bound, not an exact number: a thread may pick up a connection that another has just
  // finished with, so four threads can do with fewer than four.
  EXPECT_LE(srv.connections(), static_cast<size_t>(kThreads));
}

// HTTP/1.1 cannot carry requests side by side: twenty-four at once share
// at most sixteen connections, the rest waiting their turn.
TEST(Engine, ConcurrentRequestsUseAtMostSixteenConnections) {
  TestServer srv;
  std::atomic<int> inFlight = 0, most = 0;
  srv.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    const int now = ++inFlight;
    // Raises most to now unless it is already as high. When another thread gets in between,
    // compare_exchange_weak loads the current value into seen and the condition is tested anew:
    // with now 5 and seen 3, a thread that stored 6 meanwhile ends the loop.
    for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    // The first answers wait until as many requests are in flight as may be
    // (or a while), so that however slowly the requests start, they overlap.
    for (int i = 0; i < 200 && most < 16; ++i) std::this_thread::sleep_for(10ms);
    // Counted down before the answer goes out. Otherwise the engine could start a waiting request
    // on the freed connection while this one still counted, and most could read 17.
    --inFlight;
    res.set_content("done", "text/plain");
  });
  srv.Start();
  Engine engine(direct());
  std::atomic<int> ok = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 24; ++t) {
    threads.emplace_back([&] {
      base::Result<Response> res = engine.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/slow"});
      if (res.ok() && res->body == "done") ++ok;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok, 24);
  // Exactly sixteen: while the first handlers hold their answers no connection is free, so sixteen
  // have to be opened, and the other eight requests reuse them.
  EXPECT_EQ(srv.connections(), 16u);
  EXPECT_EQ(most, 16);
}

// Every request in flight, and those waiting for a connection, end soon
// after their context is cancelled.
TEST(Engine, CancellationStopsEveryRequestInFlight) {
  SlowServer slow;
  Engine engine(direct());
  // The threads are joined inside the callable, so the time checked below covers the slowest of
  // the six requests, not just the first to end.
  auto [cancelled, late] = CancelledAfter(150ms, [&](const base::Context& ctx) {
    std::vector<std::thread> threads;
    std::atomic<int> count = 0;
    for (int t = 0; t < 6; ++t) {
      threads.emplace_back([&] {
        base::Result<Response> res = engine.Perform(ctx, {.method = "GET", .url = slow.url()});
        // Only a cancellation counts; a request that failed for another reason leaves the count
        // below six.
        if (!res.ok() && res.error().Is(base::ErrCanceled())) ++count;
      });
    }
    for (std::thread& t : threads) t.join();
    return count.load();
  });
  EXPECT_EQ(cancelled, 6);
  EXPECT_LT(late, 100ms);
}

TEST(Engine, NoResponseIsAnErrorWithTheReason) {
  const int port = ClosedPort();
  Engine engine(direct());
  base::Result<Response> res =
      engine.Perform(base::Context(), {.method = "GET", .url = "http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().Message(), "connection refused");
  // The error keeps the system's code beside its text, so callers can test for ECONNREFUSED
  // without comparing messages.
  EXPECT_TRUE(base::IsOSError(res.error(), ECONNREFUSED));

  res = engine.Perform(base::Context(), {.method = "GET", .url = "ftp://127.0.0.1/"});
  ASSERT_FALSE(res.ok());
  // The wording is that of CheckRequest, not of a failed connection.
  EXPECT_EQ(res.error().Message(), "unsupported protocol scheme \"ftp\"");
}

TEST(Engine, RejectsHeaderInjection) {
  Engine engine(direct());
  // If the field were let through, the attempt would end with an error about the connection to
  // port 1, or with a response, and not with this message.
  base::Result<Response> res = engine.Perform(
      base::Context(), {.method = "GET", .url = "http://127.0.0.1:1/", .headers = {{"X-A", "1\r\nX-B: 2"}}});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().Message(), "invalid header field \"X-A\"");
}

TEST(Engine, TimeLimitEndsTheAttemptAsAnExpiredDeadline) {
  SlowServer slow;
  Engine engine(direct());
  const auto start = base::Clock::now();
  // The context has no limit of its own, so only the request's timeout can end this transfer.
  base::Result<Response> res =
      engine.Perform(base::Context(), {.method = "GET", .url = slow.url(), .timeout = 200ms});
  const auto took = base::Clock::now() - start;
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(res.error().Is(base::ErrDeadlineExceeded()));
  EXPECT_EQ(res.error().Message(), "timed out after 200ms");
  // The lower bound shows that the limit was waited out in full, the upper one that the engine did
  // not linger long after it.
  EXPECT_GE(took, 200ms);
  EXPECT_LT(took, 1s);
}

TEST(Engine, CancellationAbortsATransferPromptly) {
  SlowServer slow;
  Engine engine(direct());
  auto [res, late] = CancelledAfter(150ms, [&](const base::Context& ctx) {
    return engine.Perform(ctx, {.method = "GET", .url = slow.url()});
  });
  ASSERT_FALSE(res.ok());
  // The caller must be able to tell its own cancellation from a failed transfer, so the context's
  // error comes through as such.
  EXPECT_TRUE(res.error().Is(base::ErrCanceled()));
  EXPECT_LT(late, 100ms);
}

TEST(Engine, StopsReadingPastTheBodyLimit) {
  TestServer srv;
  srv.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(1 << 20, 'x'), "application/octet-stream");
  });
  srv.Start();
  Engine engine(direct());
  // A cut body is still a success. The server offers 1,048,576 bytes and exactly 1000 are kept,
  // however large the pieces are in which they arrive.
  base::Result<Response> res =
      engine.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/big", .maxBody = 1000});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_TRUE(res->truncated);
  EXPECT_EQ(res->body.size(), 1000u);

  // The limit equals the body's size here. Only a body that exceeds the limit is cut, so this one
  // arrives whole and truncated stays false.
  res = engine.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/big", .maxBody = 1 << 20});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_FALSE(res->truncated);
  EXPECT_EQ(res->body.size(), 1u << 20);
}

TEST(Engine, RedirectsKeepAuthorizationOnlyOnTheSameHost) {
  // Two servers running at once listen on different ports, and another port is enough to make the
  // redirect lead elsewhere, so no second host name is needed.
  TestServer other;
  other.server().Get("/landing", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("auth=" + req.get_header_value("Authorization"), "text/plain");
  });
  other.Start();
  TestServer srv;
  // A location without scheme and host, which the engine has to resolve against the URL it just
  // asked.
  srv.server().Get("/here", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/landing"); });
  srv.server().Get("/away", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(other.URL() + "/landing");
  });
  srv.server().Get("/landing", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("auth=" + req.get_header_value("Authorization"), "text/plain");
  });
  srv.Start();
  Engine engine(direct());
  const std::vector<Header> auth = {{"Authorization", "Bearer secret"}};

  base::Result<Response> res =
      engine.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/here", .headers = auth});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_EQ(res->body, "auth=Bearer secret");
  EXPECT_EQ(res->header("Location"), "");  // the final response's fields only

  res = engine.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/away", .headers = auth});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_EQ(res->status, 200);
  // Status 200 and the bare "auth=" together show that the redirect was followed and only the
  // header was left behind.
  EXPECT_EQ(res->body, "auth=");
}

TEST(Engine, GoesThroughTheProxyExceptForLoopback) {
  TestServer proxy;
  proxy.server().Get(".*", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("proxied " + req.path, "text/plain");
  });
  proxy.Start();
  TestServer local;
  local.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("direct", "text/plain"); });
  local.Start();
  // The local server is not listed in noProxy: loopback has to go direct without being named. The
  // entry skip.test is there to cover the subdomain api.skip.test.
  Engine engine(Engine::Options{.proxy = {.httpProxy = proxy.URL(), .noProxy = "skip.test"}});

  // This name need not resolve, since looking it up is left to the proxy.
  base::Result<Response> res = engine.Perform(base::Context(), {.method = "GET", .url = "http://api.example.test/x"});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_EQ(res->body, "proxied http://api.example.test/x");

  res = engine.Perform(base::Context(), {.method = "GET", .url = local.URL() + "/"});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_EQ(res->body, "direct");

  // The time limit keeps a slow name lookup from holding up the test. Had the request gone to the
  // proxy, it would have succeeded with a "proxied" body.
  res = engine.Perform(base::Context(), {.method = "GET", .url = "http://api.skip.test/x", .timeout = 5s});
  ASSERT_FALSE(res.ok());  // went direct, and the name does not resolve
  EXPECT_EQ(res.error().Message(), "no such host \"api.skip.test\"");
}

TEST(Engine, VerifiesCertificates) {
  testing::SelfSignedCert cert;
  TestServer srv(cert);
  srv.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
  srv.Start();

  Engine untrusting(direct());
  base::Result<Response> res = untrusting.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/"});
  ASSERT_FALSE(res.ok());
  // Only one word is looked for, as the rest of the sentence may come from the TLS library.
  EXPECT_NE(res.error().Message().find("certificate"), std::string::npos) << res.error().Message();

  Engine trusting(Engine::Options{.caFile = cert.file()});
  for (int i = 0; i < 5; ++i) {
    res = trusting.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/"});
    ASSERT_TRUE(res.ok()) << res.error().Message();
    EXPECT_EQ(res->body, "secure");
  }
  // One connection for all five requests of the trusting engine; the attempt that failed its
  // handshake does not show in this count.
  EXPECT_EQ(srv.connections(), 1u);

  // A hashed directory alone, as the system's store is read.
  const std::string dir = base::testing::TempDir();
  char name[16];
  // OpenSSL finds a certificate in a directory by file name: the hash of its subject in eight hex
  // digits, then a dot and a number that starts at 0 and tells equal hashes apart. With the
  // closing NUL that makes 11 bytes, within the 16 of name.
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert.cert()));
  ASSERT_EQ(symlink(cert.file().c_str(), (dir + "/" + name).c_str()), 0);
  // caFile stays empty, so trust in this certificate can come only from the directory.
  Engine byDirectory(Engine::Options{.caDir = dir});
  res = byDirectory.Perform(base::Context(), {.method = "GET", .url = srv.URL() + "/"});
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_EQ(res->body, "secure");
}

TEST(Engine, RequestsThatMayNotBeRepeatedGoOutOnceOverHTTP2) {
  testing::SelfSignedCert cert;
  testing::H2Server srv(cert);
  Engine engine(Engine::Options{.caFile = cert.file()});
  struct Case {
    std::string method;
    uint32_t resetCode;
    int requests;  // that reached the server
    bool ok;
  };
  // GET with code 7 arrives twice, is answered the second time and succeeds. GET with code 2 fails
  // after one arrival: a method that may be repeated is still not repeated after every kind of
  // reset.
  const std::vector<Case> cases = {
      // A refused stream is one the server did not act on, and libcurl
      // tries it anew: only a request that may be repeated goes through.
      {"GET", 7, 2, true},
      {"POST", 7, 1, false},
      {"DELETE", 7, 1, false},
      {"PATCH", 2, 1, false},
      {"GET", 2, 1, false},
  };
  for (const Case& c : cases) {
    // The server counts over all cases, so each one looks at the difference.
    const int before = srv.Requests();
    // Just one reset is armed, so a request sent a second time would get an empty 200. A wrongly
    // repeated POST would therefore show up both in the count and as a success.
    srv.ResetNext(1, c.resetCode);
    Request req{.method = c.method, .url = srv.URL() + "/item"};
    // GET and DELETE go without a body, so streams that end with their headers are covered as well
    // as those that end with data.
    if (c.method != "GET" && c.method != "DELETE") req.body = "{}";
    base::Result<Response> res = engine.Perform(base::Context(), req);
    const std::string label = c.method + " reset " + std::to_string(c.resetCode);
    EXPECT_EQ(srv.Requests() - before, c.requests) << label;
    ASSERT_EQ(res.ok(), c.ok) << label << ": " << (res.ok() ? "" : res.error().Message());
    if (c.ok) continue;
    // Reached by the failed cases only. POST, DELETE and PATCH may have been acted on and must say
    // so; a failed GET carries no such mark, because asking again does no harm.
    EXPECT_EQ(res.error().As<MaybeReceivedError>() != nullptr, c.method != "GET") << label;
  }
  // The connection stays usable.
  base::Result<Response> res =
      engine.Perform(base::Context(), {.method = "POST", .url = srv.URL() + "/item", .body = ""});
  // The same engine and server as in the cases above, with no reset left armed, so even a POST
  // with an empty body goes through.
  ASSERT_TRUE(res.ok()) << res.error().Message();
  EXPECT_EQ(res->status, 200);
}

TEST(Engine, AWriteThatNeverWentOutIsNoMaybe) {
  const int port = ClosedPort();
  Engine engine(direct());
  // The counterpart to the HTTP/2 cases: the connection is refused, so nothing of the POST has
  // left. Marking it as possibly received would send the caller looking for an effect that cannot
  // exist.
  base::Result<Response> res = engine.Perform(
      base::Context(), {.method = "POST", .url = "http://127.0.0.1:" + std::to_string(port) + "/", .body = "{}"});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().As<MaybeReceivedError>(), nullptr);
}

}  // namespace
}  // namespace client
