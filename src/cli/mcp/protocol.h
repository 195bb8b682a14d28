// JSON-RPC 2.0 as the Model Context Protocol uses it: one message per
// line, requests answered by responses with the same id, notifications
// answered by nothing. This layer knows methods only by name: it checks
// messages, routes them to their handlers, runs concurrent requests on a
// small pool of threads, answers "ping", cancels a request when the peer
// sends "notifications/cancelled" for it, holds subscription streams open,
// and, when told to, answers a batch of messages with one array. What the
// methods mean is the server's business.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/context.h"
#include "json/json.h"

namespace mcp {

// The error codes of JSON-RPC 2.0.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;

// What a request handler answers: a result, or an error when code is not 0
// (with data, when not null, for the peer to act on).
struct Reply {
  json::Value result;
  int code = 0;
  std::string message;
  json::Value data;

  static Reply Error(int code, std::string message, json::Value data = nullptr) {
    return Reply{json::Value(), code, std::move(message), std::move(data)};
  }
};

// The answer to a request for a method nobody serves.
Reply MethodNotFound(std::string_view method);

// params is the request's "params" object ({} when the request has none).
using RequestHandler = std::function<Reply(const base::Context& ctx, const json::Document& params)>;
using NotificationHandler = std::function<void(const json::Document& params)>;
// Answers the requests for methods without a handler of their own.
using OtherRequestHandler =
    std::function<Reply(const base::Context& ctx, std::string_view method, const json::Document& params)>;

// Messages nested deeper than this are refused unread: nothing legitimate
// comes close, and deep nesting is how a peer exhausts a parser's stack.
inline constexpr int kMaxNesting = 64;
// Messages of more values than this are refused unread too. The largest
// arguments of a tool hold a few hundred, while every value costs a parsed
// message far more than its text: a line of 16 MiB of empty objects would
// take a gigabyte.
inline constexpr size_t kMaxValues = 100000;

// Batches longer than this are refused whole, so that a line of tiny
// messages cannot make the server hold an answer for each.
inline constexpr size_t kMaxBatch = 1000;

class Protocol {
 public:
  // send writes one whole message (without its line end); it is called
  // from several threads at once. At most maxConcurrent requests run at a
  // time; more wait in order.
  explicit Protocol(std::function<void(std::string)> send, size_t maxConcurrent = 64);
  // Cancels what still runs and waits for it.
  ~Protocol();
  Protocol(const Protocol&) = delete;
  Protocol& operator=(const Protocol&) = delete;

  // Handlers are registered before the first message arrives. A
  // concurrent request runs on a thread of the pool; any other runs on
  // the receiving thread before the next message is read, which keeps the
  // order of a handshake.
  void onRequest(std::string method, RequestHandler handler, bool concurrent);
  void onNotification(std::string method, NotificationHandler handler);
  // Replaces "method not found" as the answer to methods nobody serves.
  void onOtherRequest(OtherRequestHandler handler);

  // Whether a JSON array of messages is taken as a batch, answered by one
  // array of the answers to its requests in their order, or refused as
  // today. Set between messages; a request of a method named here is
  // refused inside a batch (one that opens a session must come alone).
  void acceptBatches(bool accept);
  void refuseInBatches(std::string method);

  // A request of this method opens a subscription stream once accept
  // answers it with a result (an error refuses it at once): the peer is
  // told at once that the stream is open, with no kind of notification
  // (nothing is ever published on it), and the request stays unanswered
  // until the peer cancels it, answered then by nothing, or the input
  // ends, answered then by accept's result. Every message of the stream
  // names it by the request's id.
  void onSubscription(std::string method, RequestHandler accept);

  // Handles one received line; requests' calls inherit ctx.
  void receive(const base::Context& ctx, std::string_view line);
  // Answers a line that could not be read whole (it was too long).
  void refuse(std::string message);

  // Waits until every request received so far has been answered; open
  // subscription streams end with their answers.
  void drain();
  // Cancels every request in flight and every subscription stream; none of
  // them is answered.
  void cancelAll();

 private:
  struct Call;
  struct Batch;
  // Where an answer goes: straight out, or into its place in a batch.
  struct Slot {
    std::shared_ptr<Batch> batch;
    size_t index;  // without an initializer, so that {} may be a default argument here; {} zeroes it
  };
  struct Stream {
    json::Document id;
    json::Value closing;  // the result that ends it
  };

  void dispatch(const base::Context& ctx, const json::Document& message, const Slot& slot = {});
  void dispatchBatch(const base::Context& ctx, const json::Document& messages);
  // Gives up one hold on the batch; the last sends its answers.
  void release(const std::shared_ptr<Batch>& batch);
  void submit(std::shared_ptr<Call> call);
  void work();
  void finish(const std::shared_ptr<Call>& call, std::optional<Reply> reply);
  void subscribe(const base::Context& ctx, const json::Document& id, const RequestHandler& accept,
                 const json::Document& params);
  bool idInUse(const std::string& key) const;  // with mu_ held
  void cancel(const json::Document& params);
  // Sends the reply, taking its result: a tool list or a view is copied
  // into no other value on its way out.
  void answer(const json::Document& id, Reply reply, const Slot& slot = {});

  std::function<void(std::string)> send_;
  const size_t maxConcurrent_;
  std::map<std::string, std::pair<RequestHandler, bool>, std::less<>> requests_;
  std::map<std::string, NotificationHandler, std::less<>> notifications_;
  OtherRequestHandler other_;
  std::map<std::string, RequestHandler, std::less<>> subscriptions_;
  std::set<std::string, std::less<>> unbatched_;
  std::atomic<bool> batches_{false};

  std::mutex mu_;
  std::condition_variable queued_, settled_;
  std::deque<std::shared_ptr<Call>> queue_;
  std::map<std::string, std::shared_ptr<Call>> inFlight_;  // by the id's JSON text
  std::map<std::string, Stream> streams_;                  // likewise
  std::vector<std::thread> workers_;
  size_t idleWorkers_ = 0;
  bool stopping_ = false;
};

// What decides a JSON text's cost to parse, read without parsing it: how
// deeply it nests arrays and objects, and about how many values it holds
// (one more than its commas and opening brackets). Marks inside strings do
// not count.
struct MessageShape {
  int nesting = 0;
  size_t values = 0;
};
MessageShape Shape(std::string_view text);

}  // namespace mcp
