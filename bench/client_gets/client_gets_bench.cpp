// Small GETs through one Client against a local server: the cost of a
// request once its connection is open, and proof that it stays open.
#include <benchmark/benchmark.h>

#include "client/client.h"
#include "client/test_server.h"

namespace {

struct Pong {
  std::string name;
  static constexpr auto Fields() { return json::fields(json::field("name", &Pong::name)); }
};

// One server and one client for all threads of a run.
struct Setup {
  Setup() {
    // A type the test server does not compress: it would gzip even these
    // few bytes, which real servers skip, and its cost would swamp the
    // client's.
    server.server().Get("/api/v1/ping", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"data":{"name":"pong"}})", "application/vnd.ruvelo+json");
    });
    server.Start();
    base::Result<client::Client> c =
        client::New(server.URL(), {client::WithEngine(std::make_shared<client::Engine>(client::Engine::Options{}))});
    if (!c.ok()) std::abort();
    client.emplace(std::move(*c));
  }
  client::testing::TestServer server;
  std::optional<client::Client> client;
};

std::unique_ptr<Setup> setup;

void SmallGets(benchmark::State& state) {
  if (state.thread_index() == 0) {
    setup.reset();
    setup = std::make_unique<Setup>();
  }
  const base::Context ctx;
  for (auto _ : state) {
    Pong pong;
    if (base::Error e = setup->client->Do(ctx, "GET", "ping", nullptr, &pong)) {
      state.SkipWithError(e.Message().c_str());
      break;
    }
    benchmark::DoNotOptimize(pong);
  }
  state.counters["requests_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
  if (state.thread_index() == 0) {
    state.counters["connections"] = static_cast<double>(setup->server.connections());
  }
}

}  // namespace

BENCHMARK(SmallGets)->UseRealTime()->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(4);

BENCHMARK_MAIN();
