// `ruvelo mcp` as an agent host meets it: the handshake, the tool list,
// bad input from the peer, calls running at once, cancellation, and how
// the server ends; modern (MCP 2026-07-28) requests beside all of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "support/mcp_product.h"

namespace {

using namespace testing_support;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;
using Era = McpSession::Era;

// Runs `ruvelo mcp` as a child process and exchanges JSON-RPC lines with it through McpSession,
// while a mock service stands behind the tools. Handshake-era sessions have to call initialize()
// before listing or calling tools; modern requests need no handshake, and both may share one
// session. Tests either ask and take the answer at once, with request() or call(), or send() a
// line and read later with next(). For calls that must still be running, a fault delays the
// service's answer and awaitRequest() tells when the service has been asked.
class McpServer : public McpProductTest {
 protected:
  // Waits until the service has received a request whose line starts so.
  static void awaitRequest(const std::string& prefix) {
    // The deadline turns a request that never comes into a failure that names it, instead of a
    // hang. The ASSERT leaves only this function, so the calling test goes on after it.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    const auto arrived = [&] {
      const std::vector<std::string> seen = requests();
      return std::any_of(seen.begin(), seen.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
    };
    while (!arrived()) {
      ASSERT_LT(Clock::now(), deadline) << "no request " << prefix;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

// A call that waits for this answer is stuck unless cancelled.
constexpr int64_t kSlowAnswerMS = 8000;
// Shorter than kSlowAnswerMS on purpose: a server that waited for the slow answer would need about
// 8 seconds and miss this limit of 5.
constexpr auto kPromptly = std::chrono::seconds(5);

// The message of a JSON-RPC error answer, with its code.
std::string rpcError(const json::Value& answer) {
  // An answer without an error also yields a text, so a comparison fails and shows the whole
  // answer. With an error the result reads like "-32601 method not found: ping".
  if (!answer.contains("error")) return "no error: " + answer.dump();
  return std::to_string(answer["error"]["code"].get<int>()) + " " + answer["error"]["message"].get<std::string>();
}

std::string repeated(std::string_view text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(text);
  return out;
}

TEST_F(McpServer, HandshakeAnswersTheClientsVersionOrItsNewest) {
  const Outcome version = ruvelo({"version", "-o", "json"});
  // The program itself is asked for its version, so the expected text follows each release.
  const std::string client = json::Document::parse(version.out)["client"]["version"];
  for (const std::string asked : {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05", "2099-01-01"}) {
    McpSession s(mcp());
    json::Value r = s.initialize(asked)["result"];
    // The server repeats a version it knows. It does not know 2099-01-01, and offers 2025-11-25
    // instead of refusing.
    EXPECT_EQ(r["protocolVersion"], asked == "2099-01-01" ? "2025-11-25" : asked);
    // Comparing dumped text checks the order of the members along with their values.
    EXPECT_EQ(r["capabilities"].dump(), R"({"tools":{"listChanged":true}})");
    EXPECT_EQ(r["serverInfo"].dump(), R"({"name":"ruvelo","title":"Ruvelo","version":")" + client + "\"}");
    EXPECT_THAT(r["instructions"].get<std::string>(), HasSubstr("Call get_context once"));
  }
}

TEST_F(McpServer, ListsTheToolsInOrderAndTheWriteToolsOnlyWhenNotReadOnly) {
  for (const bool readOnly : {true, false}) {
    McpSession s(mcp(readOnly ? std::vector<std::string>{"--read-only"} : std::vector<std::string>{}));
    s.initialize();
    json::Value tools = s.request("tools/list", json::Value::object())["result"]["tools"];
    std::vector<std::string> names;
    for (auto& t : tools) {
      names.push_back(t["name"]);
      // The name has already been added, so the count includes this tool: with N read tools the
      // Nth gives N <= N and the next one is a write tool. The comparison of all names below
      // confirms that the tools really come in that order.
      const bool reads = names.size() <= kReadTools.size();
      // A read tool has to say true. For a write tool the expected value is taken from the answer,
      // so either value passes.
      const std::string idempotent = reads || t["annotations"]["idempotentHint"] == true ? "true" : "false";
      EXPECT_EQ(t["annotations"].dump(),
                R"({"title":)" + t["title"].dump() +
                    (reads ? R"(,"readOnlyHint":true)" : R"(,"readOnlyHint":false,"destructiveHint":false)") +
                    R"(,"idempotentHint":)" + idempotent + R"(,"openWorldHint":true})")
          << names.back();
      EXPECT_EQ(t["inputSchema"]["type"], "object");
      EXPECT_EQ(t["outputSchema"]["type"], "object");
    }
    std::vector<std::string> expected = kReadTools;
    if (!readOnly) expected.insert(expected.end(), kWriteTools.begin(), kWriteTools.end());
    EXPECT_EQ(names, expected);
    json::Value byName = json::Value::object();
    for (auto& t : tools) byName[t["name"].get<std::string>()] = t;
    // The whole entry is compared as text, so a changed description, member or order shows up
    // here. The output schema is copied from the answer itself; all that this loop asks of it is
    // the type "object" above.
    EXPECT_EQ(byName["get_requirement"].dump(),
              R"({"name":"get_requirement","title":"Show a requirement or task","description":"One requirement or )"
              R"(task by identifier (e.g. FR-12) or ID: description, definition of done, parent and children, linked )"
              R"(capabilities, covering test cases, linked defects and comments. Read it before implementing the )"
              R"(item.","inputSchema":{"type":"object","properties":{"ref":{"type":"string","description":)"
              R"("identifier (FR-12, AC-3, DF-17), short ID, full ID, or name where the tool says so"}},)"
              R"("required":["ref"],"additionalProperties":false},"outputSchema":)" +
                  byName["get_requirement"]["outputSchema"].dump() +
                  R"(,"annotations":{"title":"Show a requirement or task","readOnlyHint":true,)"
                  R"("idempotentHint":true,"openWorldHint":true}})");
    EXPECT_EQ(byName["list_constraints"]["inputSchema"]["properties"]["limit"].dump(),
              R"({"type":"integer","description":"return at most this many items; 0 for all"})");
    EXPECT_EQ(byName["list_constraints"]["outputSchema"]["required"].dump(), R"(["items"])");
    // The tools without arguments take an empty object and nothing else.
    EXPECT_EQ(byName["get_context"]["inputSchema"].dump(), R"({"type":"object","additionalProperties":false})");
    // A new value may be absent (unchanged), null (unchanged) or given.
    if (!readOnly) {
      EXPECT_EQ(byName["update_component"]["inputSchema"].dump(),
                R"({"type":"object","properties":{"ref":{"type":"string","description":"the component: name or ID"},)"
                R"("name":{"type":["null","string"],"description":"new name"},"description":{"type":["null","string"],)"
                R"("description":"new Markdown description; empty clears it"}},"required":["ref"],)"
                R"("additionalProperties":false})");
    }
  }
}

TEST_F(McpServer, TakesOtherMetaMembersAndTheBatchesOfTheRevisionThatHasThem) {
  {
    // A handshake-era client may put members of the modern prefix into
    // "_meta" without a version; they do not make the request modern.
    McpSession s(mcp({}));
    s.initialize("2025-11-25");
    const json::Value list =
        s.request("tools/list", {{"_meta", {{"io.modelcontextprotocol/logLevel", "info"}}}})["result"];
    EXPECT_EQ(list["tools"].size(), kReadTools.size() + kWriteTools.size());
    // Modern results carry "resultType", so its absence shows that the request was handled as a
    // handshake-era one.
    EXPECT_FALSE(list.contains("resultType"));
    s.send(RequestLine(s.nextID(), "tools/call",
                       {{"name", "get_requirement"},
                        {"arguments", {{"ref", "FR-1"}}},
                        {"_meta", {{"io.modelcontextprotocol/clientInfo", {{"name", "x"}, {"version", "1"}}}}}}));
    EXPECT_EQ(s.next()["result"]["structuredContent"]["identifier"], "FR-1");
  }
  // Two requests and a notification. The notification gets no answer, which is why two answers are
  // expected from three messages, and its id 99 belongs to no request of this session.
  const std::string batch = "[" + RequestLine(7, "tools/list", json::Value::object()) + "," +
                            CallLine(8, "get_requirement", {{"ref", "FR-1"}}) + "," +
                            R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":99}})" + "]";
  for (const std::string version : {"2025-03-26", "2025-06-18", "2025-11-25"}) {
    McpSession s(mcp({"--read-only"}));
    s.initialize(version);
    s.send(batch);
    const json::Value answer = s.next();
    // Only this revision gets an array back, with the answers in the order of the requests. The
    // others get a single error for the whole batch.
    if (version == "2025-03-26") {
      ASSERT_TRUE(answer.is_array()) << answer.dump();
      ASSERT_EQ(answer.size(), 2u);
      EXPECT_EQ(answer[0]["id"], 7);
      EXPECT_EQ(answer[0]["result"]["tools"].size(), kReadTools.size());
      EXPECT_EQ(answer[1]["id"], 8);
      EXPECT_EQ(answer[1]["result"]["structuredContent"]["identifier"], "FR-1");
    } else {
      EXPECT_EQ(rpcError(answer), "-32600 batches are not supported") << version;
    }
    // The session goes on with single messages either way.
    EXPECT_EQ(s.request("ping", json::Value::object())["result"].dump(), "{}");
  }
}

TEST_F(McpServer, BadInputGetsAnErrorAndTheServerGoesOn) {
  McpSession s(mcp());
  // Before the handshake a tool list is refused, while a ping is answered.
  EXPECT_EQ(rpcError(s.request("tools/list", json::Value::object())),
            "-32600 the session is not initialized: send initialize first");
  EXPECT_TRUE(s.request("ping", json::Value::object()).contains("result"));
  s.initialize();
  // Forgets what was asked so far, so that the check for no requests below speaks only of the bad
  // input.
  mock().clearRequests();

  // Used twice: as a line that is not JSON, and as the value of an unknown member, where the error
  // is to name the member without repeating its 10 MiB.
  const std::string big(10 << 20, 'x');
  // The brackets are never closed, yet the error wanted is the one about depth and not a parse
  // error. The line of empty objects has 60 bytes around 5592375 times ",{}", which makes 16777185
  // bytes, 31 short of 16 MiB.
  const struct {
    std::string line, error;
  } protocolErrors[] = {
      {"{\"jsonrpc\":\"2.0\",", "-32700"},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"x\":\"\xc3\x28\"}", "-32700"},  // invalid UTF-8
      {big, "-32700"},
      {std::string(100000, '['), "-32600 message nested more than 64 levels deep"},
      // A line of the longest length taken, all empty objects, whose parse
      // would take a gigabyte.
      {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"p":[{})" + repeated(",{}", (16 << 20) / 3 - 30) + "]}}",
       "-32600 message of more than 100000 values"},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_defects","arguments":{"limit":1e400}}})",
       "-32700"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", "-32600 batches are not supported"},
      {R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})", "-32601 method not found: resources/list"},
      {CallLine(1, "drop_tables", json::Value::object()), R"(-32602 unknown tool "drop_tables")"},
  };
  for (const auto& c : protocolErrors) {
    s.send(c.line);
    json::Value answer = s.next();
    // Only the beginning is compared, so for -32700 the code counts and the parser's wording is
    // left open. The offending line is cut to 100 characters, as some are megabytes long.
    EXPECT_THAT(rpcError(answer), ::testing::StartsWith(c.error)) << c.line.substr(0, 100);
  }

  // Wrong arguments for a known tool come back as a tool result with "isError", not as a JSON-RPC
  // error like the unknown tool above. The limit of twenty nines does not fit into 64 bits, so it
  // counts as a number and no longer as an integer.
  const struct {
    std::string tool;
    json::Value arguments;
    std::string text;
  } refused[] = {
      {"get_requirement", {{"ref", 12}}, R"(invalid arguments for get_requirement: "ref": expected string, got integer)"},
      {"get_requirement", json::Value::object(), R"(invalid arguments for get_requirement: missing required member "ref")"},
      {"get_requirement", {{"ref", "FR-1"}, {"junk", big}}, R"(invalid arguments for get_requirement: unknown member "junk")"},
      {"list_defects", {{"limit", json::Value::parse("99999999999999999999")}},
       R"(invalid arguments for list_defects: "limit": expected integer, got number)"},
      {"list_defects", {{"open", "yes"}}, R"(invalid arguments for list_defects: "open": expected boolean, got string)"},
      {"get_context", {{"full", true}}, R"(invalid arguments for get_context: unknown member "full")"},
  };
  for (const auto& c : refused) {
    json::Value r = s.call(c.tool, c.arguments);
    EXPECT_EQ(r["isError"], true) << c.text;
    EXPECT_EQ(r["content"][0]["text"], c.text);
  }
  // The arguments are checked before the service is asked: none of the lines and calls above has
  // reached it.
  EXPECT_THAT(requests(), ::testing::IsEmpty());

  json::Value r = s.call("get_requirement", {{"ref", "FR-1"}});
  EXPECT_FALSE(r.contains("isError")) << r.dump();
  EXPECT_EQ(r["structuredContent"]["identifier"], "FR-1");
}

TEST_F(McpServer, ErrorResultsSayWhatToDoAboutRefusedCredentialsAndRoles) {
  {
    McpSession s(mcp({"--read-only"}, kRevokedToken));
    s.initialize();
    // The handshake succeeds even with a revoked token; the refusal appears only in the result of
    // a call, and the ping afterwards shows that the session outlives it.
    json::Value r = s.call("list_defects", json::Value::object());
    EXPECT_EQ(r["isError"], true);
    EXPECT_THAT(r["content"][0]["text"].get<std::string>(),
                EndsWith("HTTP 401) (the Ruvelo token is missing, invalid, expired or revoked: run `ruvelo login` or "
                         "set RUVELO_TOKEN)"));
    EXPECT_TRUE(s.request("ping", json::Value::object()).contains("result"));
  }
  McpSession s(mcp());
  s.initialize();
  // The service's message and code are to come back in the text, followed by the advice that
  // belongs to a 403.
  mock().fault({.Method = "GET",
                .Path = productPath("/defects"),
                .Status = 403,
                .Body = R"({"error":{"code":"forbidden","message":"not allowed"}})"});
  json::Value r = s.call("list_defects", json::Value::object());
  EXPECT_EQ(r["isError"], true);
  EXPECT_THAT(r["content"][0]["text"].get<std::string>(),
              EndsWith("not allowed (forbidden, HTTP 403) (not permitted for your Ruvelo role in this product; ask a "
                       "product owner)"));
}

TEST_F(McpServer, StartsWithoutAProductAndFailsEachCall) {
  Ruvelo r;
  // Built without mcp(), so that the server and the token are set but no product is.
  r.env = {{"RUVELO_SERVER", mock().url()}, {"RUVELO_TOKEN", kOwnerToken}};
  McpSession s(r.invocation({"mcp"}));
  s.initialize();
  json::Value result = s.call("list_requirements", json::Value::object());
  EXPECT_EQ(result["isError"], true);
  EXPECT_EQ(result["content"][0]["text"],
            "no product configured: pass --product, set RUVELO_PRODUCT, or run `ruvelo init`");
}

TEST_F(McpServer, AnswersTwentyCallsAtOnceWhileOneIsStuck) {
  McpSession s(mcp({"--read-only"}));
  s.initialize();
  const std::vector<std::pair<std::string, json::Value>> calls = {
      {"get_requirement", {{"ref", "FR-1"}}}, {"list_defects", json::Value::object()},
      {"get_defect", {{"ref", "DF-3"}}},      {"list_documents", {{"state", "current"}}},
      {"get_constraint", {{"ref", "SC-1"}}},
  };
  std::vector<json::Value> expected;
  // Asked one at a time and before the fault is set, these results are the measure for the same
  // calls made all at once.
  for (const auto& [tool, arguments] : calls) expected.push_back(s.call(tool, arguments));

  // A call stuck on a slow answer holds up none of the twenty behind it.
  mock().clearRequests();
  mock().fault({.Method = "GET", .Path = productPath("/requirements"), .Status = 200, .Body = R"({"data":[]})", .DelayMS = kSlowAnswerMS});
  s.send(CallLine(99, "list_requirements", json::Value::object()));
  // The twenty calls must not be sent before the slow one is under way, or they might simply
  // overtake it.
  awaitRequest("GET /P/requirements");
  std::string lines;
  for (int id = 100; id < 120; ++id) {
    // The id picks the call: 100 % 5 = 0 is the first, 101 the second, and so on, so each of the
    // five is made four times and the id of an answer tells which result to expect.
    const auto& [tool, arguments] = calls[id % calls.size()];
    lines += CallLine(id, tool, arguments) + "\n";
  }
  // A single write hands over all twenty lines together, without waiting for an answer in between.
  s.child().write(lines);
  std::map<int, json::Value> answers;
  for (int i = 0; i < 20; ++i) {
    json::Value answer = s.next();
    ASSERT_TRUE(answer.is_object()) << s.child().err();
    // Kept by id, because answers to calls running at once may come in any order.
    answers[answer["id"].get<int>()] = answer["result"];
  }
  ASSERT_EQ(answers.size(), 20u) << "the stuck call was answered before the twenty";
  // Were the stuck call's answer among these, it would be held to expected[99 % 5], the result of
  // get_constraint, and differ.
  for (const auto& [id, result] : answers) {
    EXPECT_EQ(result, expected[static_cast<size_t>(id) % calls.size()]) << "call " << id;
  }
  // Releases the call that is still waiting, so that it does not hold up the end of the server.
  s.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":99,"reason":"user"}})");
}

TEST_F(McpServer, ACancelledCallStopsAndIsNotAnswered) {
  McpSession s(mcp());
  s.initialize();
  mock().fault({.Method = "GET", .Path = productPath("/defects"), .Status = 200, .Body = R"({"data":[]})", .DelayMS = kSlowAnswerMS});
  s.send(CallLine(7, "list_defects", json::Value::object()));
  // Makes sure that the cancellation meets a call already waiting for the service and not one that
  // has yet to begin.
  awaitRequest("GET /P/defects");
  s.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7,"reason":"user"}})");
  EXPECT_EQ(s.request("ping", json::Value::object())["result"].dump(), "{}");
  // The server waits for running calls when the input ends: a call still
  // waiting for its answer would hold it up.
  const auto closed = Clock::now();
  s.child().closeInput();
  // Everything still written up to the end is read here, so a late answer to call 7 would show.
  EXPECT_EQ(s.child().readRest(), "");
  EXPECT_EQ(s.child().wait(), 0);
  EXPECT_LT(Clock::now() - closed, kPromptly);
}

TEST_F(McpServer, EndsWithExitCodeZero) {
  // No input at all: nothing is written.
  const Outcome empty = run(mcp());
  EXPECT_EQ(empty.code, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "");

  // Input that ends before the call finished: the call is still answered.
  const Outcome piped = run(
      [&] {
        // The whole input is ready from the start and ends right after the call, so the server
        // meets the end of its input with work left to do.
        Invocation inv = mcp();
        inv.input = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
                    "\n" +
                    CallLine(2, "get_defect", {{"ref", "DF-3"}}) + "\n";
        return inv;
      }());
  EXPECT_EQ(piped.code, 0) << piped.err;
  EXPECT_THAT(piped.out, HasSubstr(R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"# Defect DF-3: )"));

  // An interrupt, while idle and while a call waits for the service.
  for (const bool busy : {false, true}) {
    McpSession s(mcp());
    s.initialize();
    if (busy) {
      mock().fault({.Method = "GET", .Path = productPath("/defects"), .Status = 200, .Body = R"({"data":[]})", .DelayMS = kSlowAnswerMS});
      s.send(CallLine(9, "list_defects", json::Value::object()));
      // Leaves the call time to reach the service before the interrupt.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto start = Clock::now();
    s.child().signal(SIGINT);
    EXPECT_EQ(s.child().wait(), 0) << s.child().err();
    // In the busy round this limit shows that the interrupt ends the waiting call too, as its
    // answer would take 8 seconds.
    EXPECT_LT(Clock::now() - start, kPromptly);
    // The interrupted call gets no answer, not even an error.
    EXPECT_EQ(s.child().readRest(), "");
    // The delay must not carry over into what follows.
    mock().clearFaults();
  }

  const Outcome extra = ruvelo({"mcp", "now"});
  EXPECT_EQ(extra.code, 1);
  EXPECT_EQ(extra.err, "ruvelo: mcp takes no arguments\n");
  EXPECT_EQ(extra.out, "");
}

TEST_F(McpServer, ServesModernRequestsBesideAHandshakeSession) {
  const Outcome version = ruvelo({"version", "-o", "json"});
  // The expected "_meta" of modern results, as text. The version is inserted with dump(), which
  // supplies its quotes.
  const std::string serverInfo = R"({"io.modelcontextprotocol/serverInfo":{"name":"ruvelo","title":"Ruvelo","version":)" +
                                 json::Document::parse(version.out)["client"]["version"].dump() + "}}";
  McpSession s(mcp());
  // Sent without a handshake before it, which modern requests do not need.
  json::Value discovered = s.request("server/discover", json::Value::object(), Era::modern)["result"];
  EXPECT_EQ(discovered["supportedVersions"].dump(), R"(["2026-07-28"])");
  EXPECT_EQ(discovered["capabilities"].dump(), R"({"tools":{}})");
  EXPECT_THAT(discovered["instructions"].get<std::string>(), HasSubstr("Call get_context once"));
  EXPECT_EQ(discovered["_meta"].dump(), serverInfo);

  json::Value modernList = s.request("tools/list", json::Value::object(), Era::modern)["result"];
  EXPECT_EQ(modernList["tools"].size(), kReadTools.size());
  EXPECT_EQ(modernList["_meta"].dump(), serverInfo);
  // The modern requests answered so far have not initialized the session for the handshake era.
  EXPECT_EQ(rpcError(s.request("tools/list", json::Value::object())),
            "-32600 the session is not initialized: send initialize first");
  // The handshake era has a ping, the modern one does not.
  EXPECT_EQ(rpcError(s.request("ping", json::Value::object(), Era::modern)), "-32601 method not found: ping");

  // After the handshake both eras go on side by side, and their answers
  // differ only by what the modern ones add.
  s.initialize();
  // The tools are the same in both eras, and here they stand alone, without "resultType" or
  // "_meta".
  EXPECT_EQ(s.request("tools/list", json::Value::object())["result"].dump(),
            R"({"tools":)" + modernList["tools"].dump() + "}");
  // One call from each era, written together. They may be answered in either order, so the answers
  // are sorted by id below.
  s.child().write(CallLine(50, "get_requirement", {{"ref", "FR-1"}}, Era::modern) + "\n" +
                  CallLine(51, "get_requirement", {{"ref", "FR-1"}}) + "\n");
  std::map<int, json::Value> answers;
  for (int i = 0; i < 2; ++i) {
    json::Value answer = s.next();
    // An answer without an id lands under 0, so the checks on 50 and 51 fail instead of the lookup
    // throwing.
    answers[answer.value("id", 0)] = answer["result"];
  }
  json::Value modern = answers[50];
  EXPECT_EQ(modern["resultType"], "complete");
  EXPECT_EQ(modern["_meta"].dump(), serverInfo);
  // Once the two additions are gone, the rest has to equal the handshake-era answer to the last
  // character.
  modern.erase("resultType");
  modern.erase("_meta");
  EXPECT_EQ(modern.dump(), answers[51].dump());
  EXPECT_EQ(answers[51]["structuredContent"]["identifier"], "FR-1");
  EXPECT_EQ(s.request("ping", json::Value::object())["result"].dump(), "{}");
}

TEST_F(McpServer, AModernCallCancelledWhileTheServiceIsSlowIsNotAnswered) {
  McpSession s(mcp(), Era::modern);
  mock().fault({.Method = "GET", .Path = productPath("/defects"), .Status = 200, .Body = R"({"data":[]})", .DelayMS = kSlowAnswerMS});
  s.send(CallLine(99, "list_defects", json::Value::object(), Era::modern));
  awaitRequest("GET /P/defects");
  // In the modern era the notification carries "_meta" of its own, as there is no handshake to
  // refer to.
  s.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"_meta":)" + ModernMeta().dump() +
         R"(,"requestId":99,"reason":"timeout"}})");
  // A tool list stands in for the ping used in the handshake-era test, since modern requests have
  // no ping.
  EXPECT_EQ(s.request("tools/list", json::Value::object())["result"]["resultType"], "complete");
  const auto closed = Clock::now();
  s.child().closeInput();
  // The input was closed with the slow answer still due, so an empty rest and a prompt end
  // together show that the call was dropped and not just finished quietly.
  EXPECT_EQ(s.child().readRest(), "");
  EXPECT_EQ(s.child().wait(), 0);
  EXPECT_LT(Clock::now() - closed, kPromptly);
}

}  // namespace
