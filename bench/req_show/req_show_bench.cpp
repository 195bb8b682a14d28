// Wall time of a view such as `ruvelo req show` against the mock service
// with a fixed latency per request, beside the floor that requests made one
// after another cannot beat: the number of requests times the latency.
//   req_show_bench [LATENCY_MS [RUNS [COMMAND...]]]   (default: req show FR-2)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/mock_service.h"

using namespace testing_support;

int main(int argc, char** argv) {
  const int latencyMS = argc > 1 ? std::atoi(argv[1]) : 20;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
  std::vector<std::string> command(argv + std::min(argc, 3), argv + argc);
  if (command.empty()) command = {"req", "show", "FR-2"};
  std::string name;
  for (const std::string& word : command) name += (name.empty() ? "" : " ") + word;
  command.insert(command.end(), {"-o", "md"});

  MockService mock({.args = {"--latency-ms=" + std::to_string(latencyMS)}});
  Ruvelo ruvelo;
  ruvelo.env = {{"RUVELO_SERVER", mock.url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};

  mock.clearRequests();
  const Outcome first = ruvelo(command);
  if (first.code != 0) {
    std::fprintf(stderr, "%s failed: %s", name.c_str(), first.err.c_str());
    return 1;
  }
  const size_t requests = mock.requests().size();
  const int64_t connections = mock.connections();

  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = ruvelo(command);
    const auto end = std::chrono::steady_clock::now();
    if (o.code != 0) return 1;
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  const double floor = static_cast<double>(requests) * latencyMS;
  std::printf("%s: %zu requests on %lld connection(s), %d ms latency each\n", name.c_str(), requests,
              static_cast<long long>(connections), latencyMS);
  std::printf("floor (requests x latency): %.0f ms\n", floor);
  std::printf("wall time over %d runs: median %.1f ms, min %.1f ms, max %.1f ms (median %.2f x floor)\n", runs,
              ms[ms.size() / 2], ms.front(), ms.back(), ms[ms.size() / 2] / floor);
  return 0;
}
