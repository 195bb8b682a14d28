// The mock service without its network: it takes one HTTP request and
// gives the answer. It serves the API below the base path and "/api/v1",
// and the control API below "/_mock/" (at the root, and below the base
// path too):
//
//   GET    /_mock/requests   {"requests": [...], "connections": N}
//   DELETE /_mock/requests   forget the requests and connections so far
//   POST   /_mock/faults     add a Fault (JSON, see control.h)
//   DELETE /_mock/faults     drop all faults
//   POST   /_mock/reset      back to the seed; forgets requests and faults
//
// Safe to call from several threads; one lock serialises the requests.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mock/control.h"
#include "mock/model.h"
#include "mock/reply.h"
#include "mock/router.h"

namespace mock {

struct Settings {
  std::string basePath;                  // "" or "/path" without trailing slash
  std::chrono::milliseconds latency{0};  // added to every API answer
  int64_t apiLevel = -1;                 // replaces the seed's API level when not negative
};

struct Request {
  std::string method;
  std::string target;  // path and query exactly as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string connection;  // the client's address and port
};

// How a connection ends without the answer: not at all, in the middle of
// the answer, or before any of it with a close or a reset.
enum class Hangup { kNone, kMidAnswer, kClose, kReset };

struct Answer {
  Reply reply;
  Hangup hangup = Hangup::kNone;
  std::chrono::milliseconds delay{0};
};

class Service {
 public:
  Service(Model seed, Settings settings);
  Answer Handle(const Request& req);

 private:
  Reply api(const Request& req, std::string_view path, std::string_view query);
  Reply control(const Request& req, std::string_view path);
  void record(const Request& req, std::string_view path, std::string_view query);
  Model fresh() const;

  std::mutex mu_;
  const Model seed_;
  const Settings settings_;
  Model model_;
  Router router_;
  Faults faults_;
  RequestLog log_;
};

// Normalises a base path flag: "" and "/" give "", others get one leading
// and no trailing slash.
std::string CleanBasePath(std::string_view path);

}  // namespace mock
