/*
 * Drives a Server in process, as a peer would, and compares the JSON it sends back, often as whole
 * text. The fixture registers one tool, and request() passes a message to the protocol, drains it
 * and takes the answer from the lines that the send callback collected. Tests steer the tool
 * through two error members and count its runs in calls_. Requests without protocol members in
 * "_meta" need initialize() first for the tool methods; those built with modern() do not.
 */
#include "cli/mcp/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "cli/mcp/tool.h"
#include "client/errors.h"

namespace mcp {
namespace {

// The arguments of the test tool. Times is omitempty, which leaves it out of the schema's
// "required" list; a call without it runs with 0 and gives an empty list.
struct Echo {
  std::string Text;
  int64_t Times = 0;
  static constexpr auto Fields() {
    return json::fields(json::field("text", &Echo::Text, "what to say"),
                        json::field("times", &Echo::Times, json::omitempty, "how often"));
  }
};

class ServerTest : public ::testing::Test {
 protected:
  // Takes mu_, so no code may hold that mutex while it waits for the server to send.
  ServerTest() : server_("v9.9.9", "Be nice.", [this](std::string line) {
    std::lock_guard lock(mu_);
    sent_.push_back(std::move(line));
  }) {
    // Reads sessionError_ at call time, so a test can make a later call fail after the tool is
    // registered. The tool body ignores the session it gets and sends nothing through the client.
    const handlers h{[this]() -> base::Result<std::shared_ptr<ops::Session>> {
      if (sessionError_) return sessionError_;
      auto c = client::New("http://127.0.0.1:9", {});
      if (!c.ok()) return c.error();
      return std::make_shared<ops::Session>(std::move(*c), "product");
    }};
    Catalogue c;
    readTool<Echo>(c, h, Group::context, "echo", "Echo", "Says it again.",
                   [this](Ctx, ops::Session&, const Echo& in) -> Outcome<Items<std::string>> {
                     // Counted before opError_ is looked at, so a call that fails in the body
                     // counts too, while one stopped by the handshake or the schema check does
                     // not.
                     ++calls_;
                     if (opError_) return opError_;
                     // One answer feeds both halves of the result: the list becomes
                     // "structuredContent" and the writer's output the text content. With text
                     // "hi" and times 2 these are ["hi","hi"] and "2 times\n".
                     return Answer<Items<std::string>>{Items<std::string>{std::vector<std::string>(in.Times, in.Text)},
                                                       [](base::Writer& w, const Items<std::string>& items) {
                                                         return w.Write(std::to_string(items.List.size()) + " times\n");
                                                       }};
                   });
    server_.registerTool(std::move(c.front().tool));
  }

  // Sends one request and returns its answer.
  json::Document request(const std::string& method, const std::string& params) {
    // params is spliced in as raw JSON, so it must be a complete value. The id can be 1 every time
    // because each request is answered before the next is sent.
    server_.protocol().receive(base::Context(), R"({"jsonrpc":"2.0","id":1,"method":")" + method +
                                                    R"(","params":)" + params + "}");
    // "tools/call" is registered as concurrent, so its answer may come after receive returns. The
    // drain must also come before the lock below, since sending takes mu_.
    server_.protocol().drain();
    std::lock_guard lock(mu_);
    // An extra line, such as an unexpected notification, fails here as well as a missing answer.
    // The check does not stop the test, hence the guard against an empty list on the next line.
    EXPECT_EQ(sent_.size(), 1u);
    json::Document answer = sent_.empty() ? json::Document() : json::Document::parse(sent_.back());
    sent_.clear();
    return answer;
  }

  void initialize() { request("initialize", R"({"protocolVersion":"2025-06-18"})"); }

  // The params of a modern request: what every one carries in "_meta",
  // then members.
  static std::string modern(const std::string& members = "", const std::string& meta = "") {
    // members is given without a leading comma, which is added here, but meta must bring its own
    // because it follows the capabilities member directly. For example, the member "name":"shout"
    // gives {"_meta":{...},"name":"shout"}.
    return R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
           R"("io.modelcontextprotocol/clientCapabilities":{})" +
           meta + "}" + (members.empty() ? "" : "," + members) + "}";
  }

  std::mutex mu_;
  std::vector<std::string> sent_;
  std::atomic<int> calls_{0};
  // Empty means success. When both are set sessionError_ wins, because the session is obtained
  // before the tool body runs.
  base::Error sessionError_, opError_;
  // Last, so that it is destroyed first: its send callback and the tool's call use the members
  // above through this.
  Server server_;
};

// The same server is initialized again in each round, which is allowed: every handshake negotiates
// afresh. 2023-01-01 is not a known version, so the newest handshake version, 2025-11-25, is
// offered in its place.
TEST_F(ServerTest, NegotiatesTheProtocolVersion) {
  for (const std::string version : {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05", "2023-01-01"}) {
    const json::Document r = request("initialize", R"({"protocolVersion":")" + version + R"(","capabilities":{}})");
    EXPECT_EQ(r["result"]["protocolVersion"], version == "2023-01-01" ? "2025-11-25" : version);
  }
  // The dumped members are in alphabetical order, not in the order in which InitializeResult lists
  // its fields.
  EXPECT_EQ(json::Dump(request("initialize", R"({"protocolVersion":"2025-06-18"})")["result"], false),
            R"({"capabilities":{"tools":{"listChanged":true}},"instructions":"Be nice.",)"
            R"("protocolVersion":"2025-06-18","serverInfo":{"name":"ruvelo","title":"Ruvelo","version":"v9.9.9"}})");
  EXPECT_EQ(request("initialize", "{}")["error"]["code"], kInvalidParams);
  EXPECT_EQ(request("initialize", R"({"protocolVersion":7})")["error"]["code"], kInvalidParams);
}

// Each test gets a new fixture, so the session starts uninitialized. The handshake check wraps the
// tool handlers and returns before they run, which keeps calls_ at 0; ping is registered without
// that wrapper.
TEST_F(ServerTest, ToolsWaitForTheHandshake) {
  const json::Document early = request("tools/list", "{}");
  EXPECT_EQ(early["error"]["code"], kInvalidRequest);
  EXPECT_EQ(early["error"]["message"], "the session is not initialized: send initialize first");
  EXPECT_EQ(request("tools/call", R"({"name":"echo","arguments":{"text":"hi"}})")["error"]["code"], kInvalidRequest);
  EXPECT_EQ(calls_, 0);
  EXPECT_TRUE(request("ping", "{}").contains("result"));
}

TEST_F(ServerTest, ListsToolsWithSchemasAndHints) {
  initialize();
  // Pins the schemas derived from the field lists. Hints that are not set, here "destructiveHint",
  // are left out rather than sent as false.
  EXPECT_EQ(json::Dump(request("tools/list", "{}")["result"], false),
            R"({"tools":[{"annotations":{"idempotentHint":true,"openWorldHint":true,"readOnlyHint":true,"title":"Echo"},)"
            R"("description":"Says it again.","inputSchema":{"additionalProperties":false,"properties":{)"
            R"("text":{"description":"what to say","type":"string"},"times":{"description":"how often","type":"integer"}},)"
            R"("required":["text"],"type":"object"},"name":"echo","outputSchema":{"additionalProperties":false,)"
            R"("properties":{"items":{"items":{"type":"string"},"type":["null","array"]},"next_offset":{"type":"integer"},)"
            R"("total":{"type":"integer"},"truncated":{"type":"boolean"}},"required":["items"],)"
            R"("type":"object"},"title":"Echo"}]})");
}

TEST_F(ServerTest, CallsCheckArgumentsAndReportFailuresAsResults) {
  initialize();
  // A successful result has no "isError" member, because false is omitted.
  EXPECT_EQ(json::Dump(request("tools/call", R"({"name":"echo","arguments":{"text":"hi","times":2}})")["result"], false),
            R"({"content":[{"text":"2 times\n","type":"text"}],"structuredContent":{"items":["hi","hi"]}})");
  EXPECT_EQ(calls_, 1);

  // Each case names a known tool but fails its input schema, so the answer is a result with
  // "isError" and not a protocol error. The last has no arguments at all; they are taken as an
  // empty object, which then lacks "text".
  const struct {
    std::string params, text;
  } refused[] = {
      {R"({"name":"echo","arguments":{"times":2}})", R"(invalid arguments for echo: missing required member "text")"},
      {R"({"name":"echo","arguments":{"text":1}})", R"(invalid arguments for echo: "text": expected string, got integer)"},
      {R"({"name":"echo","arguments":{"text":"a","loud":true}})", R"(invalid arguments for echo: unknown member "loud")"},
      {R"({"name":"echo"})", R"(invalid arguments for echo: missing required member "text")"},
  };
  for (const auto& c : refused) {
    const json::Document r = request("tools/call", c.params)["result"];
    EXPECT_EQ(r["isError"], true) << c.params;
    EXPECT_EQ(r["content"][0]["text"], c.text) << c.params;
  }
  EXPECT_EQ(calls_, 1);  // none of them reached the tool

  // An unknown tool or a name that is not a string leaves no schema to check against, so these are
  // protocol errors.
  EXPECT_EQ(request("tools/call", R"({"name":"shout","arguments":{}})")["error"]["code"], kInvalidParams);
  EXPECT_EQ(request("tools/call", R"({"name":5})")["error"]["code"], kInvalidParams);
}

TEST_F(ServerTest, FailuresCarryWhatToDoAbout401And403) {
  initialize();
  // Sends the same valid call each time, so only the error members decide the outcome. A failed
  // call has null structured content, which is omitted from the result.
  const auto text = [&] {
    const json::Document r = request("tools/call", R"({"name":"echo","arguments":{"text":"hi"}})")["result"];
    EXPECT_EQ(r["isError"], true);
    EXPECT_FALSE(r.contains("structuredContent"));
    return r["content"][0]["text"].get<std::string>();
  };
  opError_ = base::Make<client::APIError>(401, "unauthorized", "token revoked");
  EXPECT_EQ(text(), "token revoked (unauthorized, HTTP 401) (the Ruvelo token is missing, invalid, expired or revoked: "
                    "run `ruvelo login` or set RUVELO_TOKEN)");
  // The advice for 403 is still found when the API error is wrapped in another one, and it follows
  // the wrapper's message.
  opError_ = base::Wrap(base::Make<client::APIError>(403, "forbidden", "owner role required"), "create: owner role required (forbidden, HTTP 403)");
  EXPECT_EQ(text(), "create: owner role required (forbidden, HTTP 403) (not permitted for your Ruvelo role in this "
                    "product; ask a product owner)");
  // An error without an HTTP status is passed on as it is, with no advice.
  opError_ = base::New("no requirement FR-99");
  EXPECT_EQ(text(), "no requirement FR-99");
  // opError_ is still set here, so this also shows that the session error comes first.
  sessionError_ = base::New("no product configured");
  EXPECT_EQ(text(), "no product configured");
}

// Every modern result says who gave it.
constexpr std::string_view kModernMeta =
    R"("_meta":{"io.modelcontextprotocol/serverInfo":{"name":"ruvelo","title":"Ruvelo","version":"v9.9.9"}})";

TEST_F(ServerTest, AnswersModernRequestsWithoutAHandshake) {
  // No initialize has been sent at this point. The "ttlMs" value is one day: 24 * 60 * 60 * 1000 =
  // 86400000.
  EXPECT_EQ(json::Dump(request("server/discover", modern())["result"], false),
            "{" + std::string(kModernMeta) +
                R"(,"cacheScope":"public","capabilities":{"tools":{}},"instructions":"Be nice.","resultType":"complete",)"
                R"("supportedVersions":["2026-07-28"],"ttlMs":86400000})");

  // What the server is and which tools it has may be kept, by anyone, for a day.
  json::Document list = request("tools/list", modern())["result"];
  EXPECT_EQ(list["resultType"], "complete");
  EXPECT_EQ(list["ttlMs"], 86400000);
  EXPECT_EQ(list["cacheScope"], "public");
  // kModernMeta is a bare member, not a whole document, so the name is put back in front of the
  // dumped value before comparing.
  EXPECT_EQ(R"("_meta":)" + json::Dump(list["_meta"], false), kModernMeta);

  // A log level asks for nothing more: the answer is the only line.
  EXPECT_EQ(json::Dump(request("tools/call", modern(R"("name":"echo","arguments":{"text":"hi","times":1})",
                                                    R"(,"io.modelcontextprotocol/logLevel":"debug")"))["result"],
                       false),
            "{" + std::string(kModernMeta) +
                R"(,"content":[{"text":"1 times\n","type":"text"}],"resultType":"complete","structuredContent":{"items":["hi"]}})");
  const json::Document failed = request("tools/call", modern(R"("name":"echo","arguments":{})"))["result"];
  EXPECT_EQ(failed["isError"], true);
  EXPECT_EQ(failed["resultType"], "complete");

  // None of it opened a session for requests without a version...
  EXPECT_EQ(request("tools/list", "{}")["error"]["code"], kInvalidRequest);
  // ... and one opened by initialize changes nothing for modern requests,
  // whose results differ from the legacy ones only by what they add.
  EXPECT_EQ(request("initialize", R"({"protocolVersion":"2026-07-28"})")["result"]["protocolVersion"], "2025-11-25");
  EXPECT_EQ(request("tools/list", modern())["result"], list);
  // Strips list down to the legacy shape in place, so the modern comparison above has to come
  // first.
  for (const char* added : {"resultType", "ttlMs", "cacheScope", "_meta"}) list.erase(added);
  EXPECT_EQ(request("tools/list", "{}")["result"], list);
  // Only the call with "text" ran the tool; the one with empty arguments stopped at the schema
  // check.
  EXPECT_EQ(calls_, 1);
}

TEST_F(ServerTest, RefusesModernRequestsItCannotServe) {
  // Also lacks the client capabilities, so getting the version error shows which check comes
  // first.
  const std::string wrongVersion = R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2025-11-25"}})";
  // Either protocol member in "_meta" is enough to make a request modern: the one with only the
  // capabilities is refused for its missing version, not for a missing handshake. Params of {}
  // make it legacy, so a method that only the modern era has is not found.
  const struct {
    std::string method, params, error;
  } cases[] = {
      {"tools/list", R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}})",
       R"({"code":-32602,"message":"\"_meta\" member \"io.modelcontextprotocol/clientCapabilities\" is missing"})"},
      {"tools/list",
       R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":[]}})",
       R"({"code":-32602,"message":"\"_meta\" member \"io.modelcontextprotocol/clientCapabilities\" must be an object"})"},
      {"tools/call", R"({"_meta":{"io.modelcontextprotocol/clientCapabilities":{}},"name":"echo"})",
       R"({"code":-32602,"message":"\"_meta\" member \"io.modelcontextprotocol/protocolVersion\" is missing"})"},
      {"tools/list", R"({"_meta":{"io.modelcontextprotocol/protocolVersion":20260728}})",
       R"({"code":-32602,"message":"\"_meta\" member \"io.modelcontextprotocol/protocolVersion\" must be a string"})"},
      // A handshake version is reached through initialize only; the
      // version is judged before anything else, on every method.
      {"tools/call", wrongVersion,
       R"({"code":-32022,"data":{"requested":"2025-11-25","supported":["2026-07-28"]},)"
       R"("message":"unsupported protocol version \"2025-11-25\""})"},
      {"server/discover", R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2099-01-01"}})",
       R"({"code":-32022,"data":{"requested":"2099-01-01","supported":["2026-07-28"]},)"
       R"("message":"unsupported protocol version \"2099-01-01\""})"},
      {"prompts/list", wrongVersion,
       R"({"code":-32022,"data":{"requested":"2025-11-25","supported":["2026-07-28"]},)"
       R"("message":"unsupported protocol version \"2025-11-25\""})"},
      // Methods of one era only.
      {"ping", modern(), R"({"code":-32601,"message":"method not found: ping"})"},
      {"initialize", modern(R"("protocolVersion":"2025-11-25")"),
       R"({"code":-32601,"message":"method not found: initialize"})"},
      {"prompts/list", modern(), R"({"code":-32601,"message":"method not found: prompts/list"})"},
      {"server/discover", "{}", R"({"code":-32601,"message":"method not found: server/discover"})"},
      {"subscriptions/listen", "{}", R"({"code":-32601,"message":"method not found: subscriptions/listen"})"},
      {"tools/call", modern(R"("name":"shout")"), R"({"code":-32602,"message":"unknown tool \"shout\""})"},
  };
  // The whole error object is compared, so a "data" member that appears where none is expected
  // fails too.
  for (const auto& c : cases) {
    EXPECT_EQ(json::Dump(request(c.method, c.params)["error"], false), c.error) << c.method << " " << c.params;
  }
  EXPECT_EQ(calls_, 0);
  EXPECT_EQ(json::Dump(request("ping", "{}"), false), R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST_F(ServerTest, OpensASilentSubscriptionStream) {
  // Bypasses request(), which accepts exactly one line: this method gives two, the acknowledgement
  // and then the final result. The client asks for tool list changes, but the acknowledgement's
  // empty "notifications" grants none.
  server_.protocol().receive(base::Context(), R"({"jsonrpc":"2.0","id":4,"method":"subscriptions/listen","params":)" +
                                                  modern(R"("notifications":{"toolsListChanged":true})") + "}");
  server_.protocol().drain();
  std::lock_guard lock(mu_);
  // Compared as raw text without parsing, so the order of members within each line matters as well
  // as the order of the lines.
  EXPECT_EQ(sent_, (std::vector<std::string>{
                       R"({"jsonrpc":"2.0","method":"notifications/subscriptions/acknowledged","params":{"_meta":{)"
                       R"("io.modelcontextprotocol/subscriptionId":4},"notifications":{}}})",
                       R"({"jsonrpc":"2.0","id":4,"result":{"resultType":"complete","_meta":{)"
                       R"("io.modelcontextprotocol/serverInfo":{"name":"ruvelo","title":"Ruvelo","version":"v9.9.9"},)"
                       R"("io.modelcontextprotocol/subscriptionId":4}}})"}));
}

}  // namespace
}  // namespace mcp
