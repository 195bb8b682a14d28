// What tests and measurements script and observe through the control API:
// faults to answer in place of the service, and the log of the requests
// the service received.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"

namespace mock {

// An answer to give instead of the service's for the next Times requests
// whose method and raw path match. Method "" or "*" matches any method; a
// path ending in "*" matches every path that begins with the rest; a query,
// when given, must equal the request's raw query (without "?"). With
// Close, the connection is closed in the middle of the answer. With Drop
// "close" or "reset", the request is read whole and its connection closed
// or reset without any answer, as a server that fails after receiving it
// would. The first Skip matching requests pass through untouched.
struct Fault {
  std::string Method;
  std::string Path;
  std::string Query;
  int64_t Times = 1;
  int64_t Status = 0;
  std::map<std::string, std::string> Headers;
  std::string Body;
  // The body as hex digits, for bytes that a JSON text cannot carry (text
  // that is not UTF-8); it takes the place of Body.
  std::string BodyHex;
  bool Close = false;
  std::string Drop;
  int64_t Skip = 0;
  int64_t DelayMS = 0;

  // The bytes to answer with.
  std::string body() const;

  static constexpr auto Fields() {
    return json::fields(
        json::field("method", &Fault::Method), json::field("path", &Fault::Path),
        json::field("query", &Fault::Query, json::omitempty), json::field("times", &Fault::Times),
        json::field("status", &Fault::Status, json::omitempty),
        json::field("headers", &Fault::Headers, json::omitempty), json::field("body", &Fault::Body, json::omitempty),
        json::field("body_hex", &Fault::BodyHex, json::omitempty), json::field("close", &Fault::Close, json::omitempty),
        json::field("drop", &Fault::Drop, json::omitempty), json::field("skip", &Fault::Skip, json::omitempty),
        json::field("delay_ms", &Fault::DelayMS, json::omitempty));
  }
};

class Faults {
 public:
  void Add(Fault f) { faults_.push_back(std::move(f)); }
  void Clear() { faults_.clear(); }
  // The first matching fault, counted down and dropped when used up.
  std::optional<Fault> Take(std::string_view method, std::string_view path, std::string_view query);

 private:
  std::vector<Fault> faults_;
};

// One request as received. The Authorization header is reduced to its
// scheme, so token values never reach the log.
struct LoggedRequest {
  int64_t Seq = 0;
  std::string Method;
  std::string Path;                            // raw, as sent (percent-encoding kept)
  std::string Query;                           // raw, without "?"
  std::map<std::string, std::string> Headers;  // lower-case names, Authorization left out
  std::string Authorization;                   // "", "bearer" or "other"
  std::string User;                            // the token's username when the token is known
  std::string Body;
  bool BodyTruncated = false;
  std::string Connection;  // the client's address and port
  // When it arrived, in microseconds of a clock that starts with the log:
  // measurements tell the requests a client sent together from those it
  // sent after an answer.
  int64_t ReceivedUS = 0;

  static constexpr auto Fields() {
    return json::fields(json::field("seq", &LoggedRequest::Seq), json::field("method", &LoggedRequest::Method),
                        json::field("path", &LoggedRequest::Path), json::field("query", &LoggedRequest::Query),
                        json::field("headers", &LoggedRequest::Headers),
                        json::field("authorization", &LoggedRequest::Authorization),
                        json::field("user", &LoggedRequest::User), json::field("body", &LoggedRequest::Body),
                        json::field("body_truncated", &LoggedRequest::BodyTruncated, json::omitempty),
                        json::field("connection", &LoggedRequest::Connection),
                        json::field("received_us", &LoggedRequest::ReceivedUS));
  }
};

// The requests received and the connections they came on, both bounded so
// a long measurement cannot exhaust memory: the oldest entries go first,
// and bodies are cut after kMaxBody bytes.
class RequestLog {
 public:
  static constexpr size_t kMaxEntries = 10000;
  static constexpr size_t kMaxBody = 64 * 1024;

  void Add(LoggedRequest r);
  void Clear();
  const std::deque<LoggedRequest>& Entries() const { return entries_; }
  size_t Connections() const { return connections_.size(); }

 private:
  std::deque<LoggedRequest> entries_;
  std::set<std::string> connections_;
  int64_t seq_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace mock
