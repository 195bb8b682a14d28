// An HTTP(S) server on 127.0.0.1 for tests and benchmarks of the client.
// It runs on its own threads and counts the connections that reached it.
#pragma once

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "base/context.h"

namespace client::testing {

// A self-signed certificate for 127.0.0.1, and the file holding it for
// clients that should trust it.
class SelfSignedCert {
 public:
  SelfSignedCert() {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert_, name);
    addExtension(NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(NID_basic_constraints, "critical,CA:TRUE");
    X509_sign(cert_, key_, EVP_sha256());

    char pattern[] = "/tmp/ruvelo-cert-XXXXXX.pem";
    const int fd = mkstemps(pattern, 4);
    file_ = pattern;
    FILE* out = fdopen(fd, "w");
    PEM_write_X509(out, cert_);
    fclose(out);
  }
  ~SelfSignedCert() {
    std::remove(file_.c_str());
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  SelfSignedCert(const SelfSignedCert&) = delete;
  SelfSignedCert& operator=(const SelfSignedCert&) = delete;

  X509* cert() const { return cert_; }
  EVP_PKEY* key() const { return key_; }
  const std::string& file() const { return file_; }

 private:
  void addExtension(int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert_, ext, -1);
    X509_EXTENSION_free(ext);
  }

  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
  std::string file_;
};

// Register handlers on server(), then call Start().
class TestServer {
 public:
  TestServer() : server_(std::make_unique<httplib::Server>()) { init(); }
  explicit TestServer(const SelfSignedCert& cert)
      : server_(std::make_unique<httplib::SSLServer>(cert.cert(), cert.key())), tls_(true) {
    init();
  }
  ~TestServer() {
    // stop() only reaches a server whose accept loop has begun.
    while (thread_.joinable() && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  httplib::Server& server() { return *server_; }

  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https://).
  std::string URL() const { return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_); }

  // Connections that carried at least one request.
  size_t connections() const {
    std::lock_guard lock(mu_);
    return clientPorts_.size();
  }

 private:
  void init() {
    // Kept-alive connections hold a worker each: room for every connection
    // a client opens to one host, and more.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(1000000);
    server_->set_keep_alive_timeout(60);
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard lock(mu_);
      clientPorts_.insert(req.remote_port);
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }

  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  std::set<int> clientPorts_;
};

// A handler that holds its answer until the Stall goes away, so the client
// side has to give up on its own. Declared after the server, it lets the
// handler go before the server waits for its threads.
class Stall {
 public:
  Stall() = default;
  ~Stall() {
    std::lock_guard lock(state_->mu);
    state_->released = true;
    state_->cv.notify_all();
  }
  Stall(const Stall&) = delete;
  Stall& operator=(const Stall&) = delete;

  httplib::Server::Handler handler() const {
    return [state = state_](const httplib::Request&, httplib::Response&) {
      std::unique_lock lock(state->mu);
      state->cv.wait_for(lock, std::chrono::seconds(10), [&] { return state->released; });
    };
  }

 private:
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    bool released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A port on 127.0.0.1 where nothing listens: one that was just free.
inline int ClosedPort() {
  TestServer gone;
  gone.Start();
  return gone.port();
}

// Runs call(ctx) with a context that another thread cancels after delay;
// returns call's result and how long after the cancellation it came.
template <class Call>
auto CancelledAfter(std::chrono::milliseconds delay, const Call& call) {
  const base::Context ctx = base::Context().WithCancel();
  std::atomic<base::Clock::time_point> cancelledAt{};
  std::thread canceller([&] {
    std::this_thread::sleep_for(delay);
    cancelledAt = base::Clock::now();
    ctx.Cancel();
  });
  auto result = call(ctx);
  const auto late = base::Clock::now() - cancelledAt.load();
  canceller.join();
  return std::pair{std::move(result), late};
}

}  // namespace client::testing
