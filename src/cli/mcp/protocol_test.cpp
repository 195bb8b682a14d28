/*
 * Feeds JSON-RPC lines to the protocol from the test thread and compares the text it sends back,
 * in most checks character by character. Handlers are registered before the first message, and
 * answers collect in an Outbox until a test takes them. Requests that are not concurrent are
 * answered before receive returns, so those answers can be checked at once. Concurrent ones finish
 * on pool threads, so the tests call drain before they look at those answers.
 */
#include "cli/mcp/protocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace mcp {
namespace {

// Collects what the protocol sends, from any thread.
struct Outbox {
  std::mutex mu;
  std::condition_variable arrived;
  std::vector<std::string> lines;

  // The returned function keeps a pointer to this Outbox, so the Outbox must outlive the protocol
  // that holds it. The tests declare out before p: p is destroyed first, and its destructor waits
  // for calls that still run.
  std::function<void(std::string)> sender() {
    return [this](std::string line) {
      std::lock_guard lock(mu);
      lines.push_back(std::move(line));
      arrived.notify_all();
    };
  }
  // Leaves the list empty, so each check sees only what was sent since the one before.
  std::vector<std::string> taken() {
    std::lock_guard lock(mu);
    return std::exchange(lines, {});
  }
  bool waitFor(size_t n) {
    std::unique_lock lock(mu);
    return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return lines.size() >= n; });
  }
};

TEST(Protocol, AnswersMalformedMessagesWithTheirErrors) {
  Outbox out;
  Protocol p(out.sender());
  // Returning the params as the result makes each answer show what the handler was given, such as
  // {} for a request without params.
  p.onRequest("echo", [](const base::Context&, const json::Document& params) { return Reply{json::Value(params)}; },
              false);
  const base::Context ctx;
  // Each row is one received line and the exact answer to it. An id of a wrong type is answered
  // with id null, while a usable id is kept even when another member is wrong. The row of 65
  // brackets is one level over the limit of 64. The row of 100000 commas counts as 100002 values,
  // one more than its commas and its single bracket; it is not valid JSON either, yet gets the
  // size error, because the shape is checked before parsing. The same commas inside a string count
  // for nothing.
  const struct {
    std::string line, answer;  // answer "": none
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"echo","params":{"a":[1]}})", R"({"jsonrpc":"2.0","id":1,"result":{"a":[1]}})"},
      {R"({"jsonrpc":"2.0","id":"x","method":"echo"})", R"({"jsonrpc":"2.0","id":"x","result":{}})"},
      {R"({"jsonrpc":"2.0","id":2,"method":"ping"})", R"({"jsonrpc":"2.0","id":2,"result":{}})"},
      {"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}\r", R"({"jsonrpc":"2.0","id":3,"result":{}})"},
      {"", ""},
      {"   ", ""},
      {R"({"jsonrpc":"2.0","method":"echo"})", ""},                 // a notification nobody handles
      {R"({"jsonrpc":"2.0","id":9,"result":{}})", ""},              // a response to nothing we asked
      {R"({"jsonrpc":"2.0","id":4,"method":"nope"})", R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"method not found: nope"}})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"echo","params":[1]})", R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"\"params\" must be an object"}})"},
      {R"({"jsonrpc":"1.0","id":6,"method":"echo"})", R"({"jsonrpc":"2.0","id":6,"error":{"code":-32600,"message":"\"jsonrpc\" must be \"2.0\""}})"},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"echo"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"\"id\" must be a string or an integer"}})"},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"echo"})", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"\"id\" must be a string or an integer"}})"},
      {R"({"jsonrpc":"2.0","id":7,"method":3})", R"({"jsonrpc":"2.0","id":7,"error":{"code":-32600,"message":"\"method\" must be a string"}})"},
      {R"({"jsonrpc":"2.0","id":8})", R"({"jsonrpc":"2.0","id":8,"error":{"code":-32600,"message":"a message needs a \"method\""}})"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"batches are not supported"}})"},
      {R"("ping")", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a message must be a JSON object"}})"},
      {std::string(65, '[') + std::string(65, ']'), R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"message nested more than 64 levels deep"}})"},
      {"[" + std::string(100000, ',') + "]", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"message of more than 100000 values"}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"echo","params":{"s":")" + std::string(100000, ',') + R"("}})", R"({"jsonrpc":"2.0","id":1,"result":{"s":")" + std::string(100000, ',') + R"("}})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"echo","params":{"s":"[[[[{{{{"}})", R"({"jsonrpc":"2.0","id":1,"result":{"s":"[[[[{{{{"}})"},
  };
  for (const auto& c : cases) {
    p.receive(ctx, c.line);
    const std::vector<std::string> sent = out.taken();
    if (c.answer.empty()) {
      // A line that deserves no answer must send nothing at all, not even an empty line.
      EXPECT_TRUE(sent.empty()) << c.line;
    } else {
      EXPECT_EQ(sent, std::vector<std::string>{c.answer}) << c.line;
    }
  }
  // Broken JSON, invalid UTF-8 and numbers out of range are parse errors.
  for (const std::string line : {"{\"jsonrpc\":", "{\"a\":\"\xff\"}", "{\"a\":1e999}"}) {
    p.receive(ctx, line);
    const std::vector<std::string> sent = out.taken();
    // Stops the test here on a wrong count, since the next check reads sent[0].
    ASSERT_EQ(sent.size(), 1u) << line;
    // Only the code is compared, which leaves the wording of parse errors free to change.
    EXPECT_EQ(json::Document::parse(sent[0])["error"]["code"], kParseError) << sent[0];
  }
}

TEST(Protocol, AnswersABatchWithOneArrayInTheOrderOfItsRequestsOnlyWhenTold) {
  Outbox out;
  Protocol p(out.sender());
  p.onRequest("echo", [](const base::Context&, const json::Document& params) { return Reply{json::Value(params)}; },
              false);
  // Concurrent calls finish in the reverse order of their arrival.
  std::atomic<int> waiting{0};
  p.onRequest(
      "slow",
      [&](const base::Context& ctx, const json::Document& params) {
        // Both calls hold here until the other has started, so the test finishes only if the two
        // run at the same time. Call 1 then sleeps 50 ms longer than call 2, and its answer must
        // still come first in the array.
        const int n = params["n"];
        ++waiting;
        while (waiting < 2) ctx.Sleep(std::chrono::milliseconds(1));
        ctx.Sleep(std::chrono::milliseconds(n == 1 ? 50 : 0));
        return Reply{json::Value(n)};
      },
      true);
  std::atomic<int> notified{0};
  p.onNotification("note", [&](const json::Document&) { ++notified; });
  // Refused inside a batch although it is never passed to refuseInBatches: being a subscription is
  // enough.
  p.onSubscription("listen", [](const base::Context&, const json::Document&) { return Reply{json::Value::object()}; });
  p.refuseInBatches("echo_alone");
  p.onRequest("echo_alone", [](const base::Context&, const json::Document&) { return Reply{json::Value::object()}; },
              false);
  const base::Context ctx;
  // Ten entries that yield eight answers: the notification and the response with id 9 get none.
  // The entries 7 and [] are not objects, so each gets its own error with id null, in its own
  // place.
  const std::string batch =
      R"([{"jsonrpc":"2.0","id":1,"method":"slow","params":{"n":1}},{"jsonrpc":"2.0","method":"note"},)"
      R"({"jsonrpc":"2.0","id":2,"method":"slow","params":{"n":2}},{"jsonrpc":"2.0","id":"e","method":"echo"},)"
      R"(7,[],{"jsonrpc":"2.0","id":3,"method":"listen"},{"jsonrpc":"2.0","id":4,"method":"echo_alone"},)"
      R"({"jsonrpc":"2.0","id":5,"method":"nope"},{"jsonrpc":"2.0","id":9,"result":{}}])";

  // Batches are off until told otherwise, so the whole array gets one error and nothing in it
  // runs, as the count of notifications confirms.
  p.receive(ctx, batch);
  EXPECT_EQ(out.taken(), std::vector<std::string>{R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"batches are not supported"}})"});
  EXPECT_EQ(notified, 0);

  p.acceptBatches(true);
  // Both slow calls must count themselves again from zero, or the first would not wait for the
  // second.
  waiting = 0;
  p.receive(ctx, batch);
  // The array is sent only when its last answer is in, and two of them come from pool threads.
  p.drain();
  EXPECT_EQ(out.taken(),
            std::vector<std::string>{
                R"([{"jsonrpc":"2.0","id":1,"result":1},{"jsonrpc":"2.0","id":2,"result":2},)"
                R"({"jsonrpc":"2.0","id":"e","result":{}},)"
                R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a message must be a JSON object"}},)"
                R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a message must be a JSON object"}},)"
                R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"listen cannot be part of a batch"}},)"
                R"({"jsonrpc":"2.0","id":4,"error":{"code":-32600,"message":"echo_alone cannot be part of a batch"}},)"
                R"({"jsonrpc":"2.0","id":5,"error":{"code":-32601,"message":"method not found: nope"}}])"});
  EXPECT_EQ(notified, 1);

  // Notifications alone get no answer; an empty or an endless batch one error.
  p.receive(ctx, R"([{"jsonrpc":"2.0","method":"note"},{"jsonrpc":"2.0","method":"note"}])");
  std::string many = "[";
  // The loop includes kMaxBatch itself, so it writes 1001 entries, one over the limit. Each would
  // earn an error of its own if the batch were not refused whole.
  for (size_t i = 0; i <= kMaxBatch; ++i) many += i == 0 ? "1" : ",1";
  p.receive(ctx, "[]");
  p.receive(ctx, many + "]");
  EXPECT_EQ(out.taken(),
            (std::vector<std::string>{
                R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a batch must hold at least one message"}})",
                R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"a batch may hold at most 1000 messages"}})"}));
  // One notification from the mixed batch and two from the batch that holds nothing else; that
  // second batch sent no line.
  EXPECT_EQ(notified, 3);
}

TEST(Protocol, HandsOtherMethodsToItsFallbackAndPassesErrorData) {
  Outbox out;
  Protocol p(out.sender());
  // The handler picks its answer by whether params has the key "known", whatever its value.
  // Without it the error carries data; with it the data is null and the answer has no "data"
  // member.
  p.onOtherRequest([](const base::Context&, std::string_view method, const json::Document& params) {
    if (params.contains("known")) return MethodNotFound(method);
    return Reply::Error(-32022, "not in this version", json::Value{{"method", method}});
  });
  const base::Context ctx;
  p.receive(ctx, R"({"jsonrpc":"2.0","id":1,"method":"nope"})");
  p.receive(ctx, R"({"jsonrpc":"2.0","id":2,"method":"nope","params":{"known":1}})");
  // Ping is answered by the protocol itself and does not reach the fallback.
  p.receive(ctx, R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
  EXPECT_EQ(out.taken(),
            (std::vector<std::string>{
                R"({"jsonrpc":"2.0","id":1,"error":{"code":-32022,"message":"not in this version","data":{"method":"nope"}}})",
                R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"method not found: nope"}})",
                R"({"jsonrpc":"2.0","id":3,"result":{}})"}));
}

TEST(Protocol, HoldsSubscriptionsOpenUntilCancelledOrTheInputEnds) {
  Outbox out;
  Protocol p(out.sender());
  // An error keeps the stream from opening. A result is held back and becomes the closing answer
  // when the input ends.
  p.onSubscription("listen", [](const base::Context&, const json::Document& params) {
    if (params.contains("bad")) return Reply::Error(kInvalidParams, "refused");
    return Reply{json::Value{{"ended", true}}};
  });
  const base::Context ctx;
  // The id is pasted in as JSON text, so 1 makes a number and "s" with its quotes a string.
  const auto listen = [&](const std::string& id, const std::string& params = "{}") {
    p.receive(ctx, R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"listen","params":)" + params + "}");
  };
  // The id appears here in the same JSON form as in the request, and the empty "notifications"
  // object says that no kind of notification will follow.
  const auto acknowledged = [](const std::string& id) {
    return R"({"jsonrpc":"2.0","method":"notifications/subscriptions/acknowledged","params":{"_meta":{)"
           R"("io.modelcontextprotocol/subscriptionId":)" +
           id + R"(},"notifications":{}}})";
  };
  listen("1");
  listen(R"("s")");
  listen("2", R"({"bad":true})");
  listen("1");  // its id is taken while the stream is open
  // Stream "s" ends without an answer, so neither this check nor the one after drain may show a
  // line for it.
  p.receive(ctx, R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"s"}})");
  EXPECT_EQ(out.taken(), (std::vector<std::string>{
                             acknowledged("1"),
                             acknowledged(R"("s")"),
                             R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"refused"}})",
                             R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"request id 1 is already in use"}})",
                         }));
  // The end of the input ends what is still open, cancelled streams aside.
  p.drain();
  // The result is the one the handler gave when the stream opened, with the subscription id added
  // under "_meta".
  EXPECT_EQ(out.taken(),
            (std::vector<std::string>{
                R"({"jsonrpc":"2.0","id":1,"result":{"ended":true,"_meta":{"io.modelcontextprotocol/subscriptionId":1}}})"}));
  // An interrupt drops them unanswered.
  listen("3");
  EXPECT_EQ(out.taken(), std::vector<std::string>{acknowledged("3")});
  p.cancelAll();
  // With the stream already dropped, drain has no closing answer left to send.
  p.drain();
  EXPECT_TRUE(out.taken().empty());
}

TEST(Protocol, RunsConcurrentRequestsAtOnceAndDropsCancelledOnes) {
  Outbox out;
  Protocol p(out.sender());
  std::mutex mu;
  std::condition_variable changed;
  int running = 0;
  bool release = false;
  p.onRequest(
      "wait",
      [&](const base::Context& ctx, const json::Document&) {
        // The wait below gives up the lock, which lets all five calls be inside the handler
        // together. It wakes every 5 ms because a cancellation does not notify this condition
        // variable.
        std::unique_lock lock(mu);
        ++running;
        changed.notify_all();
        while (!release && !ctx.Done()) changed.wait_for(lock, std::chrono::milliseconds(5));
        // The error returned by the cancelled call must not reach the peer; no answer below
        // contains it.
        return ctx.Done() ? Reply::Error(kInternalError, "cancelled") : Reply{json::Value("done")};
      },
      true);
  const base::Context ctx;
  for (int id = 1; id <= 5; ++id) {
    p.receive(ctx, R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"wait"})");
  }
  {
    std::unique_lock lock(mu);
    // No call can return before release is set, so a count of 5 means that five calls overlap.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == 5; }));
  }
  // The same id while it runs is refused; ping is answered meanwhile.
  p.receive(ctx, R"({"jsonrpc":"2.0","id":2,"method":"wait"})");
  // These two answers come from the receiving thread while all five calls are still held, so they
  // can be taken without drain.
  p.receive(ctx, R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
  EXPECT_EQ(out.taken(), (std::vector<std::string>{
                             R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"request id 2 is already in use"}})",
                             R"({"jsonrpc":"2.0","id":"p","result":{}})"}));

  // Calls are found by the JSON text of their id, so the number 3 matches and the string "3" on
  // the next line does not.
  p.receive(ctx, R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":3}})");
  p.receive(ctx, R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"3"}})");  // no such call
  {
    std::lock_guard lock(mu);
    release = true;
  }
  changed.notify_all();
  p.drain();
  std::vector<std::string> answers = out.taken();
  // The calls finish in no fixed order. The lines first differ at the id, so sorting them puts
  // them in id order.
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<std::string>{R"({"jsonrpc":"2.0","id":1,"result":"done"})",
                                               R"({"jsonrpc":"2.0","id":2,"result":"done"})",
                                               R"({"jsonrpc":"2.0","id":4,"result":"done"})",
                                               R"({"jsonrpc":"2.0","id":5,"result":"done"})"}));
}

TEST(Protocol, CancelAllStopsEveryCallWithoutAnswers) {
  Outbox out;
  // A pool of two makes the third and fourth request wait in the queue.
  Protocol p(out.sender(), 2);
  std::atomic<int> started{0};
  p.onRequest(
      "wait",
      [&](const base::Context& ctx, const json::Document&) {
        ++started;
        while (!ctx.Done()) ctx.Sleep(std::chrono::milliseconds(5));
        // Returned only after the cancellation, so this result must be dropped.
        return Reply{json::Value("late")};
      },
      true);
  const base::Context ctx;
  // Two run; the other two wait for a thread and are never started.
  for (int id = 1; id <= 4; ++id) p.receive(ctx, R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"wait"})");
  while (started < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // By now both threads are busy, so this meets two running calls and two queued ones.
  p.cancelAll();
  p.drain();
  // A queued call that still got a thread would raise the count above 2.
  EXPECT_EQ(started, 2);
  EXPECT_TRUE(out.taken().empty());
}

}  // namespace
}  // namespace mcp
