#include "mock/http_server.h"

#include <httplib.h>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace mock {

namespace {

// Room for the upload of a 20 MB JUnit report, which measurements send.
constexpr size_t kMaxBody = 64 << 20;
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

// The port of a socket's own or its peer's address, or -1.
int portOf(int fd, bool peer) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  const int got = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                       : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  if (got != 0) return -1;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return -1;
}

// The descriptor of the connection a request came on: the library does not
// hand it to handlers, so it is looked up among the process's sockets.
int connectionOf(const httplib::Request& in) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int found = -1;
  while (dirent* entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] == '.' || fd == dirfd(dir)) continue;
    if (portOf(fd, false) == in.local_port && portOf(fd, true) == in.remote_port) {
      found = fd;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Ends the request's connection without a word, with a reset or an orderly
// close. The descriptor number is taken over by an unconnected socket
// rather than closed, so the library, which still holds it, gets an error
// on its next use instead of writing into whatever reuses the number.
void hangUp(const httplib::Request& in, bool reset) {
  const int fd = connectionOf(in);
  if (fd < 0) return;
  if (reset) {
    const linger abortive{.l_onoff = 1, .l_linger = 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  }
  const int spare = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (spare < 0) return;
  dup2(spare, fd);
  close(spare);
}

// The library listens with room for five connections not yet accepted; a
// client that opens more at once (one per request of a wave over HTTP/1.1)
// would see the rest dropped and tried again only a second later. The
// listening socket of the port gets the system's full queue instead.
void widenBacklog(int port) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] == '.' || fd == dirfd(dir)) continue;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) continue;
    if (portOf(fd, false) == port) listen(fd, SOMAXCONN);
  }
  closedir(dir);
}

void toHttp(Answer answer, httplib::Response& out) {
  Reply& reply = answer.reply;
  out.status = reply.status;
  for (const auto& [k, v] : reply.headers) out.set_header(k, v);
  if (answer.hangup == Hangup::kMidAnswer) {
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
    if (answer.hangup == Hangup::kClose || answer.hangup == Hangup::kReset) {
      hangUp(in, answer.hangup == Hangup::kReset);
      return;
    }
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
    widenBacklog(chosen);
    return chosen;
  }
  if (!s.bind_to_port("127.0.0.1", port)) return base::New("cannot listen on 127.0.0.1:" + std::to_string(port));
  widenBacklog(port);
  return port;
}

void HttpServer::Run() { impl_->server.listen_after_bind(); }

bool HttpServer::Running() const { return impl_->server.is_running(); }

void HttpServer::Stop() { impl_->server.stop(); }

}  // namespace mock
