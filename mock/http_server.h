// Serves a Service over HTTP/1.1 on the loopback interface. Only
// 127.0.0.1 is ever bound: the service accepts fixed demo tokens.
#pragma once

#include <memory>

#include "base/result.h"
#include "mock/service.h"

namespace mock {

class HttpServer {
 public:
  explicit HttpServer(Service& service);
  ~HttpServer();

  // Binds 127.0.0.1:port (0: a free port chosen by the system) and
  // returns the port. Connections queue from here on.
  base::Result<int> Bind(int port);
  // Answers requests until Stop, which may come from another thread but
  // only has an effect once Running is true.
  void Run();
  bool Running() const;
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mock
