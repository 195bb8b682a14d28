/*
 * Speaks JSON-RPC with one peer: takes message lines, runs the handlers registered for their
 * methods and gives the replies to send_. A line goes from receive through the limits and the
 * parser to dispatch, which answers it on the receiving thread or queues a Call for the worker
 * pool, where work runs it and finish answers it. Batch answers are collected and sent together,
 * and a subscription's result is held back until drain. mu_ guards the queue, the calls in flight
 * and the open streams. The handler tables have no lock, so registration must be over before
 * messages arrive.
 */
#include "cli/mcp/protocol.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "json/utf8.h"

namespace mcp {
namespace {

// A parser's message can quote much of the line; the peer needs its start.
constexpr size_t kMaxDetail = 200;

std::string clipped(std::string text) {
  if (text.size() > kMaxDetail) text.resize(kMaxDetail);
  return text;
}

// Rules out null, objects and fractions: 7 and "7" are valid ids, 1.5 is not.
bool validID(const json::Document& id) { return id.is_string() || id.is_number_integer(); }

// key is JSON text, so the number 7 and the string "7" are different keys and may be in use at the
// same time.
Reply duplicateID(const std::string& key) {
  return Reply::Error(kInvalidRequest, "request id " + key + " is already in use");
}

// Names the stream each message of a subscription belongs to: the id of
// the request that opened it.
json::Value streamMeta(const json::Document& id) {
  return json::Value{{"io.modelcontextprotocol/subscriptionId", json::Value(id)}};
}

}  // namespace

Reply MethodNotFound(std::string_view method) {
  return Reply::Error(kMethodNotFound, "method not found: " + std::string(method));
}

// One request on its way through the pool, shared by the queue, the table of calls in flight and
// the worker that runs it. It holds copies of the id and parameters because the parsed message is
// gone before a worker gets to it.
struct Protocol::Call {
  json::Document id;
  std::string key;  // the id's JSON text
  base::Context ctx;
  // Points into requests_, so the entry must not be replaced while a call is pending.
  const RequestHandler* handler = nullptr;
  json::Document params;
  Slot slot;
  bool cancelled = false;  // guarded by mu_
};

// The answers of a batch wait in the order of its messages until the last
// call of it has finished: the receiving thread holds the batch while it
// dispatches the messages, and each call that runs on the pool holds it
// until it is answered.
struct Protocol::Batch {
  // Guards answers and holds. submit locks it while holding mu_, so mu_ must not be taken while
  // this one is held.
  std::mutex mu;
  std::vector<json::Value> answers;  // null where a message gets none
  // Starts at 1 for the receiving thread, or a quick first call could send the batch before the
  // rest is dispatched. Two pooled calls raise it to 3, and the last of three releases sends.
  size_t holds = 1;
};

// Measures a message in one pass without building anything, so that the limits can be applied
// before parsing. A value is counted for the root, each opening bracket and each comma: [1,2]
// gives 3, the array and its two numbers. An empty container counts one too many, so {"a":[]}
// gives 3 rather than 2.
MessageShape Shape(std::string_view text) {
  MessageShape shape{.nesting = 0, .values = 1};
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    // Brackets and commas within a string are text and must not count. The escaped flag covers one
    // character, so an escaped quote does not end the string, while a quote after an escaped
    // backslash does.
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      shape.nesting = std::max(shape.nesting, ++depth);
      ++shape.values;
    } else if (c == ']' || c == '}') {
      // Can fall below zero on unbalanced text; syntax is not judged here but left to json::Parse.
      --depth;
    } else if (c == ',') {
      ++shape.values;
    }
  }
  return shape;
}

Protocol::Protocol(std::function<void(std::string)> send, size_t maxConcurrent)
    : send_(std::move(send)),
      maxConcurrent_(maxConcurrent),
      other_([](const base::Context&, std::string_view method, const json::Document&) { return MethodNotFound(method); }) {
  // Runs on the receiving thread, so a ping is answered even while every worker is busy.
  onRequest("ping", [](const base::Context&, const json::Document&) { return Reply{json::Value::object()}; }, false);
  onNotification("notifications/cancelled", [this](const json::Document& params) { cancel(params); });
}

// The order matters. cancelAll drops the streams, so drain sends no closing answers for them, and
// drain then waits until each call has finished. Only after that are the workers told to stop and
// joined. No message may be received meanwhile, since workers_ is walked without the lock.
Protocol::~Protocol() {
  cancelAll();
  drain();
  {
    // Set under the lock, or a worker that has just tested its wait condition could miss the
    // wake-up and block the join.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& t : workers_) t.join();
}

// A concurrent handler runs on the pool; any other runs on the receiving thread and holds up the
// next message until it returns. Registering a method again replaces its handler.
void Protocol::onRequest(std::string method, RequestHandler handler, bool concurrent) {
  requests_[std::move(method)] = {std::move(handler), concurrent};
}

void Protocol::onNotification(std::string method, NotificationHandler handler) {
  notifications_[std::move(method)] = std::move(handler);
}

void Protocol::onOtherRequest(OtherRequestHandler handler) { other_ = std::move(handler); }

// A successful result of accept is not sent at once: it is kept as the answer that closes the
// stream.
void Protocol::onSubscription(std::string method, RequestHandler accept) {
  subscriptions_[std::move(method)] = std::move(accept);
}

void Protocol::acceptBatches(bool accept) { batches_.store(accept); }

void Protocol::refuseInBatches(std::string method) { unbatched_.insert(std::move(method)); }

void Protocol::receive(const base::Context& ctx, std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  // A blank line is no message and gets no reply.
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;
  // The limits come before the parser, so it does not build a tree for a message that exceeds
  // them. No id is known yet, which is why the refusals here carry a null one.
  const MessageShape shape = Shape(line);
  if (shape.nesting > kMaxNesting) {
    answer(nullptr, Reply::Error(kInvalidRequest, "message nested more than " + std::to_string(kMaxNesting) +
                                                      " levels deep"));
    return;
  }
  if (shape.values > kMaxValues) {
    answer(nullptr, Reply::Error(kInvalidRequest, "message of more than " + std::to_string(kMaxValues) + " values"));
    return;
  }
  // Outside input in general reads bad bytes as U+FFFD, but a protocol
  // message is UTF-8 by definition: one that is not is refused whole.
  if (!json::ValidUTF8(line)) {
    answer(nullptr, Reply::Error(kParseError, "parse error: the message is not valid UTF-8"));
    return;
  }
  base::Result<json::Document> message = json::Parse(line);
  if (!message.ok()) {
    answer(nullptr, Reply::Error(kParseError, "parse error: " + clipped(message.error().Message())));
    return;
  }
  dispatch(ctx, *message);
}

void Protocol::refuse(std::string message) { answer(nullptr, Reply::Error(kInvalidRequest, std::move(message))); }

void Protocol::dispatchBatch(const base::Context& ctx, const json::Document& messages) {
  if (messages.empty()) {
    answer(nullptr, Reply::Error(kInvalidRequest, "a batch must hold at least one message"));
    return;
  }
  if (messages.size() > kMaxBatch) {
    answer(nullptr,
           Reply::Error(kInvalidRequest, "a batch may hold at most " + std::to_string(kMaxBatch) + " messages"));
    return;
  }
  auto batch = std::make_shared<Batch>();
  batch->answers.resize(messages.size());
  // Each message gets the slot of its own index, so the answers keep the order of the messages
  // whichever call finishes first.
  for (size_t i = 0; i < messages.size(); ++i) dispatch(ctx, messages[i], Slot{batch, i});
  // Gives up the receiving thread's hold. If no pooled call is left, the answers go out here;
  // otherwise the last worker sends them.
  release(batch);
}

// Gives up one hold, and sends the answers if it was the last. The lock is released before
// sending.
void Protocol::release(const std::shared_ptr<Batch>& batch) {
  json::Value answers = json::Value::array();
  {
    std::lock_guard lock(batch->mu);
    if (--batch->holds != 0) return;
    for (json::Value& a : batch->answers) {
      if (!a.is_null()) answers.push_back(std::move(a));
    }
  }
  // A batch of notifications alone is answered by nothing at all.
  if (!answers.empty()) send_(json::Dump(answers, false));
}

// Checks one message step by step and answers the first fault found. An empty slot means the
// message stands alone and its answer is sent directly; otherwise the answer goes into the batch.
void Protocol::dispatch(const base::Context& ctx, const json::Document& message, const Slot& slot) {
  // An array inside a batch does not enter here and is refused below as not being an object, so
  // batches cannot nest.
  if (message.is_array() && !slot.batch) {
    if (batches_.load()) {
      dispatchBatch(ctx, message);
    } else {
      answer(nullptr, Reply::Error(kInvalidRequest, "batches are not supported"));
    }
    return;
  }
  if (!message.is_object()) {
    answer(nullptr, Reply::Error(kInvalidRequest, "a message must be a JSON object"), slot);
    return;
  }
  const auto id = message.find("id");
  const bool hasID = id != message.end();
  // Null unless the id is usable, so that a fault found before the id check can still be answered
  // under the right id.
  const json::Document replyID = hasID && validID(*id) ? *id : json::Document();
  const auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0") {
    answer(replyID, Reply::Error(kInvalidRequest, "\"jsonrpc\" must be \"2.0\""), slot);
    return;
  }
  if (hasID && !validID(*id)) {
    answer(nullptr, Reply::Error(kInvalidRequest, "\"id\" must be a string or an integer"), slot);
    return;
  }
  const auto method = message.find("method");
  if (method == message.end()) {
    // A response: this server sends no requests, so there is nothing to match it with.
    if (hasID && (message.contains("result") || message.contains("error"))) return;
    answer(replyID, Reply::Error(kInvalidRequest, "a message needs a \"method\""), slot);
    return;
  }
  if (!method->is_string()) {
    answer(replyID, Reply::Error(kInvalidRequest, "\"method\" must be a string"), slot);
    return;
  }
  const std::string& name = method->get_ref<const std::string&>();
  const auto params = message.find("params");
  const bool paramsOK = params == message.end() || params->is_object();
  // Absent parameters become an empty object, so handlers can look up members without testing the
  // type.
  const json::Document args = params != message.end() && params->is_object() ? *params : json::Document::object();

  // A notification gets no answer, even when its method is unknown or its parameters are
  // malformed.
  if (!hasID) {
    const auto handler = notifications_.find(name);
    if (handler != notifications_.end() && paramsOK) handler->second(args);
    return;
  }
  if (!paramsOK) {
    answer(*id, Reply::Error(kInvalidParams, "\"params\" must be an object"), slot);
    return;
  }
  // A stream stays open past its batch's answer, and a session must be
  // opened before anything else is asked of it.
  const auto accept = subscriptions_.find(name);
  if (slot.batch && (accept != subscriptions_.end() || unbatched_.contains(name))) {
    answer(*id, Reply::Error(kInvalidRequest, name + " cannot be part of a batch"), slot);
    return;
  }
  if (accept != subscriptions_.end()) {
    subscribe(ctx, *id, accept->second, args);
    return;
  }
  const auto handler = requests_.find(name);
  if (handler == requests_.end()) {
    answer(*id, other_(ctx, name, args), slot);
    return;
  }
  const auto& [run, concurrent] = handler->second;
  // Finished and answered before the next message is looked at, so later messages see its effects.
  if (!concurrent) {
    answer(*id, run(ctx, args), slot);
    return;
  }
  auto call = std::make_shared<Call>();
  call->id = *id;
  call->key = id->dump();
  // A cancellable context per call lets cancel end this one and leave the others running.
  call->ctx = ctx.WithCancel();
  call->handler = &run;
  call->params = args;
  call->slot = slot;
  submit(std::move(call));
}

void Protocol::submit(std::shared_ptr<Call> call) {
  {
    std::lock_guard lock(mu_);
    // The id is tested and taken under one lock. The refusal of a duplicate is sent after the lock
    // is released.
    if (!idInUse(call->key)) {
      // The hold is taken while mu_ keeps the workers off the queue; later, the call could finish
      // and release the batch before being counted.
      if (call->slot.batch) {
        std::lock_guard batchLock(call->slot.batch->mu);
        ++call->slot.batch->holds;
      }
      inFlight_[call->key] = call;
      queue_.push_back(call);
      // Starts a worker when more calls wait than workers are idle, up to the maximum. With one
      // idle worker, a first queued call starts none; a second, queued before that worker wakes,
      // starts one.
      if (queue_.size() > idleWorkers_ && workers_.size() < maxConcurrent_) workers_.emplace_back([this] { work(); });
      queued_.notify_one();
      return;
    }
  }
  answer(call->id, duplicateID(call->key), call->slot);
}

void Protocol::subscribe(const base::Context& ctx, const json::Document& id, const RequestHandler& accept,
                         const json::Document& params) {
  const std::string key = id.dump();
  bool inUse;
  {
    std::lock_guard lock(mu_);
    inUse = idInUse(key);
  }
  if (inUse) {
    answer(id, duplicateID(key));
    return;
  }
  // Called without the lock. The id stays free meanwhile, because ids are taken only in submit and
  // here, both on the receiving thread.
  Reply reply = accept(ctx, params);
  if (reply.code != 0) {
    answer(id, std::move(reply));
    return;
  }
  {
    std::lock_guard lock(mu_);
    // From here on the id is in use, until a cancellation or drain removes the stream.
    streams_[key] = Stream{id, std::move(reply.result)};
  }
  const json::Value acknowledged{{"jsonrpc", "2.0"},
                                 {"method", "notifications/subscriptions/acknowledged"},
                                 {"params", {{"_meta", streamMeta(id)}, {"notifications", json::Value::object()}}}};
  send_(json::Dump(acknowledged, false));
}

// The caller must hold mu_. Calls and streams share one set of ids.
bool Protocol::idInUse(const std::string& key) const { return inFlight_.count(key) != 0 || streams_.count(key) != 0; }

// The loop of a pool thread. It holds mu_ except while a call is run and finished, and counts
// itself idle just for the wait, which submit relies on when it decides whether to start another
// thread.
void Protocol::work() {
  std::unique_lock lock(mu_);
  while (true) {
    ++idleWorkers_;
    queued_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    --idleWorkers_;
    // An empty queue after the wait means stopping_ is set; calls still queued are taken first.
    if (queue_.empty()) return;
    std::shared_ptr<Call> call = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // A call cancelled while it waited is not run, and not answered.
    std::optional<Reply> reply;
    if (!call->ctx.Done()) {
      // An exception leaving the thread would end the process, so it becomes an error reply.
      try {
        reply = (*call->handler)(call->ctx, call->params);
      } catch (const std::exception& e) {
        reply = Reply::Error(kInternalError, std::string("internal error: ") + e.what());
      }
    }
    finish(call, std::move(reply));
    lock.lock();
  }
}

void Protocol::finish(const std::shared_ptr<Call>& call, std::optional<Reply> reply) {
  bool cancelled;
  {
    std::lock_guard lock(mu_);
    cancelled = call->cancelled;
  }
  // A call whose context ended (the peer cancelled it, or the process was
  // interrupted before cancelAll marked it) failed for that reason alone:
  // it gets no answer.
  if (reply && !cancelled && !call->ctx.Done()) answer(call->id, std::move(*reply), call->slot);
  // Before the call counts as finished, so that drain waits for its batch.
  if (call->slot.batch) release(call->slot.batch);
  // Comes last: until the entry is erased the id counts as in use and drain keeps waiting, so
  // drain cannot return before the answer is out.
  std::lock_guard lock(mu_);
  inFlight_.erase(call->key);
  if (inFlight_.empty()) settled_.notify_all();
}

// Ends a stream or a call by its request id; an id that is unknown or already finished is ignored.
// An erased stream gets no closing answer. A call stays in flight, its id still taken, until a
// worker has finished it.
void Protocol::cancel(const json::Document& params) {
  const auto id = params.find("requestId");
  if (id == params.end() || !validID(*id)) return;
  const std::string key = id->dump();
  std::lock_guard lock(mu_);
  if (streams_.erase(key) != 0) return;
  const auto call = inFlight_.find(key);
  if (call == inFlight_.end()) return;
  // The mark tells finish to withhold the answer; the cancelled context is what the running
  // handler can see.
  call->second->cancelled = true;
  call->second->ctx.Cancel();
}

// Waits for the calls in flight, however long their handlers take, then closes the streams still
// open with the results kept for them.
void Protocol::drain() {
  std::map<std::string, Stream> ending;
  {
    std::unique_lock lock(mu_);
    settled_.wait(lock, [&] { return inFlight_.empty(); });
    // Taken out under the lock so that the closing answers can be sent without it.
    ending.swap(streams_);
  }
  for (auto& [key, stream] : ending) {
    // Merges the subscription id into the result's "_meta", keeping the members it already has.
    stream.closing["_meta"].update(streamMeta(stream.id));
    answer(stream.id, Reply{std::move(stream.closing)});
  }
}

// Returns without waiting and sends nothing. The calls remain in the table until finish removes
// them, so drain is what waits for them.
void Protocol::cancelAll() {
  std::lock_guard lock(mu_);
  streams_.clear();
  for (auto& [key, call] : inFlight_) {
    call->cancelled = true;
    call->ctx.Cancel();
  }
}

// A code of 0 means success; the message carries either a result or an error, not both.
void Protocol::answer(const json::Document& id, Reply reply, const Slot& slot) {
  json::Value message{{"jsonrpc", "2.0"}, {"id", json::Value(id)}};
  if (reply.code != 0) {
    message["error"] = json::Value{{"code", reply.code}, {"message", std::move(reply.message)}};
    if (!reply.data.is_null()) message["error"]["data"] = std::move(reply.data);
  } else {
    message["result"] = std::move(reply.result);
  }
  if (slot.batch) {
    std::lock_guard lock(slot.batch->mu);
    slot.batch->answers[slot.index] = std::move(message);
    return;
  }
  // Reached from the receiving thread and from the workers without a lock held, so send_ must cope
  // with calls from several threads at once.
  send_(json::Dump(message, false));
}

}  // namespace mcp
