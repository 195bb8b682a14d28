#include "mock/http_server.h"

#include <httplib.h>

#include <thread>

namespace mock {

namespace {

constexpr size_t kMaxBody = 16 << 20;
// Keep-alive connections hold a worker each; tests and measurements open
// several at once.
constexpr size_t kWorkers = 32;
constexpr size_t kMaxRequestsPerConnection = 1000;

Request fromHttp(const httplib::Request& in) {
  Request req{.method = in.method, .target = in.target, .body = in.body};
  for (const auto& [k, v] : in.headers) req.headers.emplace_back(k, v);
  req.connection = in.remote_addr + ":" + std::to_string(in.remote_port);
  return req;
}

void toHttp(Answer answer, httplib::Response& out) {
  Reply& reply = answer.reply;
  out.status = reply.status;
  for (const auto& [k, v] : reply.headers) out.set_header(k, v);
  if (answer.abort) {
    // Promise more than is sent, send what there is, then drop the
    // connection: the client sees a response cut off in the middle.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    out.set_content_provider(body->size() + 1024, reply.contentType.empty() ? "application/json" : reply.contentType,
                             [body](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0 && !body->empty()) sink.write(body->data(), body->size());
                               return false;
                             });
    return;
  }
  if (!reply.contentType.empty()) out.set_content(std::move(reply.body), reply.contentType);
}

}  // namespace

struct HttpServer::Impl {
  Service& service;
  httplib::Server server;
};

HttpServer::HttpServer(Service& service) : impl_(new Impl{service, {}}) {
  httplib::Server& s = impl_->server;
  s.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  s.set_payload_max_length(kMaxBody);
  // A client's whole session fits on one connection, so tests can count
  // the connections a command opens.
  s.set_keep_alive_max_count(kMaxRequestsPerConnection);
  // Headers and body go out in separate writes; without this, each answer
  // would wait for the client's delayed acknowledgement of the first.
  s.set_tcp_nodelay(true);
  auto handle = [this](const httplib::Request& in, httplib::Response& out) {
    Answer answer = impl_->service.Handle(fromHttp(in));
    if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
    toHttp(std::move(answer), out);
  };
  // A request without Content-Length or chunked encoding has no body.
  // The library would wait for the client to close the connection
  // instead, so such requests are answered before it reads any body.
  s.set_pre_routing_handler([handle](const httplib::Request& in, httplib::Response& out) {
    const bool mayHaveBody = in.method == "POST" || in.method == "PUT" || in.method == "PATCH";
    if (!mayHaveBody || in.has_header("Content-Length") || in.has_header("Transfer-Encoding")) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    handle(in, out);
    return httplib::Server::HandlerResponse::Handled;
  });
  const std::string any = R"([\s\S]*)";
  s.Get(any, handle);
  s.Post(any, handle);
  s.Put(any, handle);
  s.Patch(any, handle);
  s.Delete(any, handle);
  s.Options(any, handle);
}

HttpServer::~HttpServer() = default;

base::Result<int> HttpServer::Bind(int port) {
  httplib::Server& s = impl_->server;
  if (port == 0) {
    const int chosen = s.bind_to_any_port("127.0.0.1");
    if (chosen <= 0) return base::New("cannot listen on 127.0.0.1");
    return chosen;
  }
  if (!s.bind_to_port("127.0.0.1", port)) return base::New("cannot listen on 127.0.0.1:" + std::to_string(port));
  return port;
}

void HttpServer::Run() { impl_->server.listen_after_bind(); }

bool HttpServer::Running() const { return impl_->server.is_running(); }

void HttpServer::Stop() { impl_->server.stop(); }

}  // namespace mock
