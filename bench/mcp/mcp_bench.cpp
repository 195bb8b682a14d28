// `ruvelo mcp` against the mock service with no added latency, in both eras
// of the protocol: a session begun by the handshake, and modern (MCP
// 2026-07-28) requests that each carry their version. A tool call costs its
// requests plus the server's own work: reading and checking the message, a
// session of its own, the Markdown and the JSON of the view, and writing
// the answer. That share is the call's round trip less the same operation
// run directly in this process against the same service. Every agent host
// puts the whole tools/list answer into the model's context, so its size
// is printed for the tool sets an agent may choose. On a generated product
// far larger than the demo, each read tool's answer is measured with the
// result budget and without: its bytes, bytes per listed item and time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/mcp/budget.h"
#include "cli/ops/session.h"
#include "support/cli.h"
#include "support/mcp_session.h"
#include "support/mock_service.h"

using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

double medianMS(int runs, const std::function<void()>& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "mcp_bench: %s failed\n", what);
    std::exit(1);
  }
}

struct ToolCase {
  const char* tool;
  json::Value arguments;
  std::function<bool(ops::Session&, const base::Context&)> direct;
};

// One tool call's answer as it crosses the pipe, with its parts.
struct Measured {
  size_t answer = 0, text = 0, structured = 0, items = 0, total = 0;
  double ms = 0;
};

Measured measure(McpSession& s, const std::string& tool, const json::Value& arguments, int runs) {
  Measured m;
  m.ms = medianMS(runs, [&] {
    s.send(CallLine(s.nextID(), tool, arguments));
    const std::optional<std::string> line = s.child().readLine();
    check(line.has_value(), tool.c_str());
    const json::Value result = json::Value::parse(*line)["result"];
    check(!result.contains("isError"), tool.c_str());
    const json::Value& structured = result["structuredContent"];
    m.answer = line->size();
    m.text = result["content"][0]["text"].get<std::string>().size();
    m.structured = structured.dump().size();
    m.items = structured.contains("items") ? structured["items"].size() : 0;
    m.total = structured.value("total", m.items);
  });
  return m;
}

// Every read tool on the generated large product, with the budget and
// without: what an agent gets, and what it would get.
void largeProduct(const Ruvelo& base, int runs) {
  MockService mock({.args = {"--generate", "large"}});
  Ruvelo ruvelo = base;
  ruvelo.env = {{"RUVELO_SERVER", mock.url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
  McpSession budgeted(ruvelo.invocation({"mcp", "--read-only"}));
  McpSession whole(ruvelo.invocation({"mcp", "--read-only", "--max-result-chars", "0"}));
  check(budgeted.initialize()["result"].is_object() && whole.initialize()["result"].is_object(), "initialize");

  // An item of each kind to show, the first of its list.
  const auto first = [&](const char* list, const char* key) {
    return whole.call(list, json::Value::object())["structuredContent"]["items"][0][key];
  };
  const std::vector<std::pair<std::string, json::Value>> tools = {
      {"get_context", json::Value::object()},
      {"list_requirements", json::Value::object()},
      {"get_requirement", {{"ref", first("list_requirements", "identifier")}}},
      {"list_constraints", json::Value::object()},
      {"get_constraint", {{"ref", first("list_constraints", "identifier")}}},
      {"get_structure", json::Value::object()},
      {"export_specification", json::Value::object()},
      {"get_capability", {{"ref", "Expenses 1"}}},
      {"list_defects", json::Value::object()},
      {"get_defect", {{"ref", first("list_defects", "identifier")}}},
      {"list_test_cases", json::Value::object()},
      {"get_test_case", {{"ref", first("list_test_cases", "id")}}},
      {"campaign_status", json::Value::object()},
      {"list_documents", json::Value::object()},
      {"get_document", {{"ref", "DOC-1"}}},
      {"document_revisions", {{"ref", "DOC-1"}}},
      {"document_diff", {{"ref", "DOC-1"}}},
  };
  std::printf("Generated large product (ruvelo-mock --generate large), median of %d calls:\n", runs);
  std::printf("%-21s %9s %8s %8s %11s %8s %8s | %9s %8s %11s %8s\n", "tool", "answer", "text", "struct", "items",
              "B/item", "ms", "unbudgeted", "items", "B/item", "ms");
  for (const auto& [tool, arguments] : tools) {
    const Measured b = measure(budgeted, tool, arguments, runs);
    const Measured w = measure(whole, tool, arguments, runs);
    const auto perItem = [](const Measured& m) { return m.items == 0 ? std::string("-") : std::to_string(m.answer / m.items); };
    const std::string items = b.items == 0 ? "-" : std::to_string(b.items) + "/" + std::to_string(b.total);
    std::printf("%-21s %9zu %8zu %8zu %11s %8s %8.1f | %9zu %8s %11s %8.1f\n", tool.c_str(), b.answer, b.text,
                b.structured, items.c_str(), perItem(b).c_str(), b.ms, w.answer,
                w.items == 0 ? "-" : std::to_string(w.items).c_str(), perItem(w).c_str(), w.ms);
  }
  std::printf("(answer: the JSON-RPC line; budget: %zu characters of text and structured content)\n\n",
              mcp::kDefaultMaxResultChars);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  MockService mock;
  Ruvelo ruvelo;
  ruvelo.env = {{"RUVELO_SERVER", mock.url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
  McpSession s(ruvelo.invocation({"mcp", "--read-only"}));
  check(s.initialize()["result"].is_object(), "initialize");
  McpSession modern(ruvelo.invocation({"mcp", "--read-only"}), McpSession::Era::modern);

  base::Result<client::Client> c = client::New(mock.url(), {client::WithToken(kOwnerToken)});
  check(c.ok(), "client");
  const base::Context ctx;

  const double ping = medianMS(runs, [&] { check(s.request("ping", json::Value::object()).contains("result"), "ping"); });
  const auto listing = [&](McpSession& session) {
    return medianMS(runs, [&] {
      check(session.request("tools/list", json::Value::object())["result"]["tools"].size() > 0, "tools/list");
    });
  };
  const double list = listing(s), modernList = listing(modern);
  std::printf("ping round trip (legacy only): median %.3f ms\n", ping);
  std::printf("tools/list round trip: median %.3f ms legacy, %.3f ms modern (target under 2 ms)\n\n", list,
              modernList);

  for (const std::vector<std::string>& flags : std::vector<std::vector<std::string>>{
           {}, {"--read-only"}, {"--tools", "context,backlog,documents", "--read-only"}}) {
    std::vector<std::string> args = {"mcp"};
    args.insert(args.end(), flags.begin(), flags.end());
    McpSession session(ruvelo.invocation(args));
    check(session.initialize()["result"].is_object(), "initialize");
    session.send(RequestLine(session.nextID(), "tools/list", json::Value::object()));
    const std::optional<std::string> answer = session.child().readLine();
    check(answer.has_value(), "tools/list");
    const json::Value tools = json::Value::parse(*answer)["result"]["tools"];
    std::string label;
    for (const std::string& f : flags) label += (label.empty() ? "" : " ") + f;
    std::printf("tools/list answer: %7zu bytes, %2zu tools (%s)\n", answer->size(), tools.size(),
                label.empty() ? "every tool" : label.c_str());
  }
  std::printf("\n");

  const std::vector<ToolCase> cases = {
      {"get_defect", {{"ref", "DF-5"}}, [](ops::Session& o, const base::Context& x) { return o.ShowDefect(x, "DF-5").ok(); }},
      {"list_requirements", json::Value::object(),
       [](ops::Session& o, const base::Context& x) { return o.ListRequirements(x, {}).ok(); }},
      {"get_document", {{"ref", "DOC-1"}}, [](ops::Session& o, const base::Context& x) { return o.ShowDocument(x, "DOC-1").ok(); }},
  };
  std::printf("%-18s %8s %12s %12s %12s %12s %12s\n", "tool", "requests", "direct (ms)", "legacy call", "server",
              "modern call", "server");
  double callMS = 0;
  for (const ToolCase& t : cases) {
    const auto viaServer = [&](McpSession& session) {
      return [&] { check(!session.call(t.tool, t.arguments).contains("isError"), t.tool); };
    };
    auto direct = [&] {
      ops::Session session(*c, kDemoProduct);
      check(t.direct(session, ctx), t.tool);
    };
    viaServer(s)();
    viaServer(modern)();
    direct();  // all warm: connections open, libcurl loaded
    mock.clearRequests();
    direct();
    const size_t requests = mock.requests().size();
    const double call = medianMS(runs, viaServer(s));
    const double modernCall = medianMS(runs, viaServer(modern));
    const double op = medianMS(runs, direct);
    if (callMS == 0) callMS = call;
    std::printf("%-18s %8zu %12.3f %12.3f %12.3f %12.3f %12.3f\n", t.tool, requests, op, call, call - op, modernCall,
                modernCall - op);
  }
  std::printf("(target: server under 1 ms per call in either era)\n\n");

  constexpr int kInFlight = 50;
  std::string lines;
  for (int id = 0; id < kInFlight; ++id) lines += CallLine(100000 + id, cases[0].tool, cases[0].arguments) + "\n";
  const auto start = Clock::now();
  s.child().write(lines);
  for (int i = 0; i < kInFlight; ++i) check(s.next().contains("result"), "call in flight");
  const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%d %s calls in flight at once: %.1f ms in all, %.3f ms per call (one at a time: %.3f ms)\n\n", kInFlight,
              cases[0].tool, wall, wall / kInFlight, callMS);

  largeProduct(ruvelo, std::max(3, runs / 40));
  return 0;
}
