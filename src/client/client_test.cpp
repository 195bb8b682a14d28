#include "client/client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "client/test_server.h"

namespace client {
namespace {

using namespace std::chrono_literals;
using testing::CancelledAfter;
using testing::ClosedPort;
using testing::Stall;
using testing::TestServer;

const base::Context background;

struct Thing {
  std::string name;
  int64_t size = 0;
  static constexpr auto Fields() {
    return json::fields(json::field("name", &Thing::name), json::field("size", &Thing::size, json::omitempty));
  }
};

// A client of srv, on an engine of its own, whose waits between attempts
// are short.
struct Fixture {
  explicit Fixture(TestServer& srv, std::vector<Option> extra = {}) {
    std::vector<Option> options = {WithEngine(std::make_shared<Engine>(Engine::Options{})),
                                   WithBackoff([](int) { return base::Clock::duration(1ms); })};
    options.insert(options.end(), extra.begin(), extra.end());
    base::Result<Client> c = New(srv.URL(), options);
    EXPECT_TRUE(c.ok()) << c.error().Message();
    client.emplace(std::move(*c));
  }
  std::optional<Client> client;
};

// Answers with the scripted statuses in turn (the last one repeats),
// counting the attempts.
struct Script {
  std::vector<int> statuses;
  std::string retryAfter;
  std::atomic<int> attempts{0};
  std::mutex mu;
  std::vector<base::Clock::time_point> arrivals;

  httplib::Server::Handler handler() {
    return [this](const httplib::Request&, httplib::Response& res) {
      const int n = attempts++;
      {
        std::lock_guard lock(mu);
        arrivals.push_back(base::Clock::now());
      }
      res.status = statuses[std::min<size_t>(n, statuses.size() - 1)];
      if (!retryAfter.empty()) res.set_header("Retry-After", retryAfter);
      res.set_content(res.status == 200 ? R"({"data":{"name":"ok"}})" : "", "application/json");
    };
  }
};

TEST(NormalizeServer, ProducesTheCanonicalForm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  HTTPS://API.Example.COM:8443/base/api/v1/  ", "https://api.example.com:8443/base"},
      {"https://ruvelo.example.com/", "https://ruvelo.example.com"},
      {"https://ruvelo.example.com/api/v1//", "https://ruvelo.example.com"},
      {"https://me:secret@ruvelo.example.com/x?q=1#top", "https://ruvelo.example.com/x"},
      {"https://ruvelo.example.com/API/V1", "https://ruvelo.example.com/API/V1"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
  };
  for (const auto& [in, want] : cases) {
    base::Result<std::string> got = NormalizeServer(in);
    ASSERT_TRUE(got.ok()) << in << ": " << got.error().Message();
    EXPECT_EQ(*got, want) << in;
  }
}

TEST(NormalizeServer, RefusesWithItsOwnMessages) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "no server configured"},
      {" \t", "no server configured"},
      {"ruvelo.example.com", "server \"ruvelo.example.com\" must start with https:// or http://"},
      {"ftp://ruvelo.example.com", "server \"ftp://ruvelo.example.com\" must use https:// or http://"},
      {"https://", "server \"https://\" has no host"},
      {"https:///path", "server \"https:///path\" has no host"},
      {" https://host:abc ", "invalid server URL \" https://host:abc \": invalid port \":abc\" after host"},
  };
  for (const auto& [in, want] : cases) {
    base::Result<std::string> got = NormalizeServer(in);
    ASSERT_FALSE(got.ok()) << in;
    EXPECT_EQ(got.error().Message(), want) << in;
  }
}

TEST(New, PlainHTTPOnlyToLoopbackUnlessAllowed) {
  for (const char* server : {"http://localhost:8080", "http://LOCALHOST", "http://app.localhost", "http://127.0.0.2",
                             "http://[::1]:3000", "https://10.0.0.5"}) {
    base::Result<Client> c = New(server);
    EXPECT_TRUE(c.ok()) << server << ": " << c.error().Message();
  }
  for (const char* server : {"http://10.0.0.5", "http://192.168.1.20:8080", "http://ruvelo.example.com"}) {
    base::Result<Client> c = New(server, {WithToken("t")});
    ASSERT_FALSE(c.ok()) << server;
    EXPECT_TRUE(c.error().Is(ErrPlainHTTP()));
    EXPECT_EQ(c.error().Message(),
              "refusing to send credentials over plain HTTP to a non-local server; use https:// (or allow plain HTTP "
              "explicitly)");
    EXPECT_TRUE(New(server, {AllowInsecure()}).ok()) << server;
  }
  base::Result<Client> bad = New("ruvelo.example.com", {AllowInsecure()});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message(), "server \"ruvelo.example.com\" must start with https:// or http://");
  EXPECT_EQ(New(" https://Ruvelo.Example.com/api/v1/ ")->Server(), "https://ruvelo.example.com");
}

TEST(Client, ResolvesAPIPathsUnderTheBase) {
  base::Result<Client> c = New("https://ruvelo.example.com/base/");
  ASSERT_TRUE(c.ok());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"products", "https://ruvelo.example.com/base/api/v1/products"},
      {"/products", "https://ruvelo.example.com/base/api/v1/products"},
      {"//products", "https://ruvelo.example.com/base/api/v1/products"},
      {"/api/v1/products", "https://ruvelo.example.com/base/api/v1/products"},
      {"", "https://ruvelo.example.com/base/api/v1/"},
      {"products?kind=bug&q=a b", "https://ruvelo.example.com/base/api/v1/products?kind=bug&q=a%20b"},
      {"products/./p1/../p2", "https://ruvelo.example.com/base/api/v1/products/p2"},
  };
  for (const auto& [path, want] : cases) {
    base::Result<std::string> got = c->resolve(path);
    ASSERT_TRUE(got.ok()) << path << ": " << got.error().Message();
    EXPECT_EQ(*got, want) << path;
  }
  base::Result<std::string> absolute = c->resolve("https://elsewhere.example.com/x");
  ASSERT_FALSE(absolute.ok());
  EXPECT_EQ(absolute.error().Message(), "API path \"https://elsewhere.example.com/x\" must be relative to /api/v1");
  base::Result<std::string> escape = c->resolve("products/%zz");
  ASSERT_FALSE(escape.ok());
  EXPECT_EQ(escape.error().Message(), "invalid API path \"products/%zz\": invalid URL escape \"%zz\"");
}

TEST(Client, SendsTheHeadersOfTheContract) {
  TestServer srv;
  std::mutex mu;
  std::vector<std::string> seen;
  auto record = [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu);
    seen.push_back(req.method + " " + req.path + " accept=" + req.get_header_value("Accept") +
                   " type=" + req.get_header_value("Content-Type") + " agent=" + req.get_header_value("User-Agent") +
                   " auth=" + req.get_header_value("Authorization") + " body=" + req.body);
    res.status = 204;
  };
  srv.server().Get("/.*", record).Post("/.*", record);
  srv.Start();
  const auto engine = std::make_shared<Engine>(Engine::Options{});
  base::Result<Client> anonymous = New(srv.URL() + "/base/api/v1/", {WithEngine(engine)});
  base::Result<Client> named = New(srv.URL() + "/base", {WithEngine(engine), WithUserAgent("ruvelo/1.2 (linux/amd64)"),
                                                          WithToken("s3cret")});
  ASSERT_TRUE(anonymous.ok() && named.ok());

  EXPECT_FALSE(anonymous->Do(background, "get", "//products"));
  EXPECT_FALSE(named->Do(background, "POST", "/api/v1/products/p1/defects", Thing{.name = "crash"}));
  EXPECT_FALSE(named->Raw(background, "POST", "export", "text/markdown", "").error());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "GET /base/api/v1/products accept=application/json type= agent=ruvelo-client auth= body=");
  EXPECT_EQ(seen[1],
            "POST /base/api/v1/products/p1/defects accept=application/json type=application/json "
            "agent=ruvelo/1.2 (linux/amd64) auth=Bearer s3cret body={\"name\":\"crash\"}");
  EXPECT_EQ(seen[2],
            "POST /base/api/v1/export accept=application/json type=text/markdown agent=ruvelo/1.2 (linux/amd64) "
            "auth=Bearer s3cret body=");
}

TEST(Client, UnwrapsTheDataEnvelope) {
  TestServer srv;
  const std::map<std::string, std::pair<int, std::string>> answers = {
      {"/api/v1/thing", {200, R"({"data":{"name":"widget","size":3,"unknown":true}})"}},
      {"/api/v1/things", {200, R"({"data":[{"name":"a"},{"name":"b"}]})"}},
      {"/api/v1/none", {204, ""}},
      {"/api/v1/empty", {200, " \n"}},
      {"/api/v1/null", {200, R"({"data":null})"}},
      {"/api/v1/bare", {200, R"({"name":"widget"})"}},
      {"/api/v1/list", {200, R"([1,2])"}},
      {"/api/v1/broken", {200, R"({"data":)"}},
      {"/api/v1/mistyped", {200, R"({"data":{"name":5}})"}},
  };
  srv.server().Get("/.*", [&](const httplib::Request& req, httplib::Response& res) {
    const auto& [status, body] = answers.at(req.path);
    res.status = status;
    res.set_content(body, "application/json");
  });
  srv.Start();
  Fixture f(srv);
  const Client& c = *f.client;

  Thing thing{.name = "before"};
  ASSERT_FALSE(c.Do(background, "GET", "thing", nullptr, &thing));
  EXPECT_EQ(thing.name, "widget");
  EXPECT_EQ(thing.size, 3);
  std::vector<Thing> things;
  ASSERT_FALSE(c.Do(background, "GET", "things", nullptr, &things));
  ASSERT_EQ(things.size(), 2u);
  EXPECT_EQ(things[1].name, "b");
  for (const char* path : {"none", "empty", "null"}) {
    Thing untouched{.name = "before"};
    base::Error e = c.Do(background, "GET", path, nullptr, &untouched);
    EXPECT_FALSE(e) << path << ": " << e.Message();
    EXPECT_EQ(untouched.name, "before") << path;
  }
  EXPECT_FALSE(c.Do(background, "GET", "bare"));  // nothing wanted, nothing checked

  const std::vector<std::pair<std::string, std::string>> failures = {
      {"bare", "decode response from GET bare: missing data envelope"},
      {"/list", "decode response from GET /list: cannot decode array into value of type object"},
      {"broken", "decode response from GET broken: invalid JSON: "},
      {"mistyped", "decode response from GET mistyped: cannot decode number into field \"name\" of type string"},
  };
  for (const auto& [path, want] : failures) {
    base::Error e = c.Do(background, "GET", path, nullptr, &thing);
    ASSERT_TRUE(e) << path;
    EXPECT_EQ(e.Message().substr(0, want.size()), want) << path;
  }
}

TEST(Client, ErrorAnswersBecomeAPIErrors) {
  TestServer srv;
  srv.server().Get("/api/v1/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(R"({"error":{"code":"not_found","message":"product p9 not found"}})", "application/json");
  });
  srv.server().Get("/api/v1/gateway", [](const httplib::Request&, httplib::Response& res) {
    res.status = 502;
    res.set_content("<html><body>Bad gateway</body></html>", "text/html");
  });
  srv.Start();
  Fixture f(srv);

  base::Error e = f.client->Do(background, "GET", "missing");
  EXPECT_EQ(e.Message(), "product p9 not found (not_found, HTTP 404)");
  EXPECT_TRUE(IsNotFound(base::Wrap(e, "product p9: " + e.Message())));

  e = f.client->Do(background, "GET", "gateway");
  EXPECT_EQ(e.Message(), "Bad Gateway (HTTP 502)");

  base::Result<Response> raw = f.client->Raw(background, "GET", "missing", "", std::nullopt);
  ASSERT_TRUE(raw.ok()) << raw.error().Message();
  EXPECT_EQ(raw->status, 404);
  EXPECT_EQ(ParseError(*raw).Message(), "product p9 not found (not_found, HTTP 404)");
}

TEST(Client, RetriesIdempotentRequestsOnTransientAnswers) {
  struct Case {
    std::string name;
    std::string method;
    std::vector<int> statuses;
    std::string retryAfter;
    int attempts;
    std::string error;  // empty: success
  };
  const std::vector<Case> cases = {
      {"three 503 then 200", "GET", {503, 503, 503, 200}, "", 4, ""},
      {"a fourth 503", "GET", {503}, "", 4, "Service Unavailable (HTTP 503)"},
      {"429 asking for no wait", "GET", {429, 200}, "0", 2, ""},
      {"504 then 200 for HEAD", "HEAD", {504, 200}, "", 2, ""},
      {"POST is never retried", "POST", {503, 200}, "", 1, "Service Unavailable (HTTP 503)"},
      {"PUT is never retried", "PUT", {502, 200}, "", 1, "Bad Gateway (HTTP 502)"},
      {"500 is not transient", "GET", {500, 200}, "", 1, "Internal Server Error (HTTP 500)"},
  };
  for (const Case& c : cases) {
    TestServer srv;
    Script script{.statuses = c.statuses, .retryAfter = c.retryAfter};
    srv.server().Get("/api/v1/x", script.handler()).Post("/api/v1/x", script.handler()).Put("/api/v1/x", script.handler());
    srv.Start();
    Fixture f(srv);
    const auto start = base::Clock::now();
    base::Error e = f.client->Do(background, c.method, "x");
    EXPECT_LT(base::Clock::now() - start, 2s) << c.name;
    EXPECT_EQ(script.attempts.load(), c.attempts) << c.name;
    EXPECT_EQ(e.Message(), c.error) << c.name;
    if (!c.error.empty()) {
      EXPECT_NE(e.As<APIError>(), nullptr) << c.name;
    }
  }
}

TEST(Client, RetriesFailuresWithoutAnswerButNotTheTimeLimit) {
  const int port = ClosedPort();
  base::Result<Client> refused =
      New("http://127.0.0.1:" + std::to_string(port), {WithToken("s3cret"), WithBackoff([](int) { return 1ms; })});
  ASSERT_TRUE(refused.ok());
  base::Error e = refused->Do(background, "GET", "products");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.Message(), "GET http://127.0.0.1:" + std::to_string(port) + "/api/v1/products: connection refused");
  EXPECT_NE(e.As<TransportError>(), nullptr);

  TestServer slow;
  Stall stall;
  std::atomic<int> attempts{0};
  slow.server().Get("/.*", [&, hold = stall.handler()](const httplib::Request& req, httplib::Response& res) {
    ++attempts;
    hold(req, res);
  });
  slow.Start();
  Fixture f(slow, {WithAttemptTimeout(200ms)});
  e = f.client->Do(background, "GET", "products");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e.Is(base::ErrDeadlineExceeded()));
  EXPECT_NE(e.As<TransportError>(), nullptr);
  EXPECT_EQ(attempts.load(), 1);
}

TEST(Client, NoRetryOfWhatAnotherAttemptWouldMeetAgain) {
  TestServer srv;
  std::atomic<int> hits{0};
  srv.server().Get("/api/v1/loop", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_redirect("/api/v1/loop");
  });
  // One byte more than the client takes, made as it is sent.
  static constexpr size_t kOverLimit = (size_t{256} << 20) + 1;
  srv.server().Get("/api/v1/huge", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content_provider(kOverLimit, "application/json", [](size_t offset, size_t length, httplib::DataSink& sink) {
      static const std::string chunk(1 << 20, ' ');
      return sink.write(chunk.data(), std::min({length, chunk.size(), kOverLimit - offset}));
    });
  });
  srv.Start();
  Fixture f(srv);
  const struct {
    std::string path, error;
    int requests;
  } cases[] = {
      {"loop", "stopped after 10 redirects", 11},  // the first request and ten redirects: one attempt
      {"huge", "response body exceeds 256 MiB", 1},
  };
  for (const auto& c : cases) {
    hits = 0;
    base::Error e = f.client->Do(background, "GET", c.path);
    EXPECT_EQ(e.Message(), "GET " + srv.URL() + "/api/v1/" + c.path + ": " + c.error);
    EXPECT_NE(e.As<TransportError>(), nullptr) << c.path;
    EXPECT_EQ(hits.load(), c.requests) << c.path;
  }
}

TEST(Client, WaitsTheRealBackoffBetweenAttempts) {
  TestServer srv;
  Script script{.statuses = {503, 503, 503, 200}};
  srv.server().Get("/api/v1/x", script.handler());
  srv.Start();
  base::Result<Client> c = New(srv.URL(), {WithEngine(std::make_shared<Engine>(Engine::Options{}))});
  ASSERT_TRUE(c.ok());
  Thing thing;
  ASSERT_FALSE(c->Do(background, "GET", "x", nullptr, &thing));
  EXPECT_EQ(thing.name, "ok");
  ASSERT_EQ(script.arrivals.size(), 4u);
  const std::vector<base::Clock::duration> waits = {500ms, 1s, 2s};
  for (size_t i = 0; i < waits.size(); ++i) {
    const auto gap = script.arrivals[i + 1] - script.arrivals[i];
    EXPECT_GE(gap, waits[i]) << i;
    EXPECT_LT(gap, waits[i] + 300ms) << i;
  }
}

TEST(Client, CancellationEndsATransferOrAWait) {
  TestServer srv;
  Stall stall;
  srv.server().Get("/api/v1/slow", stall.handler());
  srv.server().Get("/api/v1/busy", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  srv.Start();
  const int closedPort = ClosedPort();
  const auto longWait = WithBackoff([](int) { return base::Clock::duration(10s); });
  const auto engine = std::make_shared<Engine>(Engine::Options{});
  base::Result<Client> c = New(srv.URL(), {WithEngine(engine), longWait});
  base::Result<Client> refused = New("http://127.0.0.1:" + std::to_string(closedPort), {WithEngine(engine), longWait});
  ASSERT_TRUE(c.ok() && refused.ok());

  auto [during, late1] = CancelledAfter(100ms, [&](const base::Context& ctx) { return c->Do(ctx, "GET", "slow"); });
  EXPECT_TRUE(during.Is(base::ErrCanceled())) << during.Message();
  EXPECT_NE(during.As<TransportError>(), nullptr);
  EXPECT_LT(late1, 100ms);

  // Waiting after a response: that response is the answer.
  auto [afterAnswer, late2] = CancelledAfter(100ms, [&](const base::Context& ctx) { return c->Do(ctx, "GET", "busy"); });
  EXPECT_EQ(afterAnswer.Message(), "Service Unavailable (HTTP 503)");
  EXPECT_LT(late2, 100ms);

  // Waiting after a failure without answer: the cancellation is.
  auto [afterFailure, late3] =
      CancelledAfter(100ms, [&](const base::Context& ctx) { return refused->Do(ctx, "GET", "products"); });
  EXPECT_TRUE(afterFailure.Is(base::ErrCanceled())) << afterFailure.Message();
  EXPECT_NE(afterFailure.As<TransportError>(), nullptr);
  EXPECT_LT(late3, 100ms);
}

TEST(Client, OneConnectionForManyRequestsFromManyThreads) {
  TestServer srv;
  srv.server().Get("/api/v1/ping", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"data":{"name":"pong"}})", "application/json");
  });
  srv.Start();
  Fixture f(srv);
  for (int i = 0; i < 50; ++i) {
    Thing t;
    ASSERT_FALSE(f.client->Do(background, "GET", "ping", nullptr, &t));
    ASSERT_EQ(t.name, "pong");
  }
  EXPECT_EQ(srv.connections(), 1u);

  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        Thing thing;
        if (!f.client->Do(background, "GET", "ping", nullptr, &thing) && thing.name == "pong") ++ok;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok.load(), 80);
  EXPECT_LE(srv.connections(), 4u);
}

}  // namespace
}  // namespace client
