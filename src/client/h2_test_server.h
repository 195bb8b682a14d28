// A bare HTTP/2 server over TLS on 127.0.0.1, for the engine's tests of
// streams that end without an answer (the HTTP library of the other test
// servers speaks HTTP/1.1 only). It reads each request whole, then answers
// it with an empty 200, or resets its stream when told to.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "client/test_server.h"

namespace client::testing {

class H2Server {
 public:
  explicit H2Server(const SelfSignedCert& cert) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert.cert());
    SSL_CTX_use_PrivateKey(ctx_, cert.key());
    SSL_CTX_set_alpn_select_cb(ctx_, &selectH2, nullptr);
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptAll(); });
  }

  ~H2Server() {
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
    {
      std::lock_guard lock(mu_);
      for (int fd : connections_) shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : workers_) t.join();
    for (int fd : connections_) close(fd);
    SSL_CTX_free(ctx_);
  }
  H2Server(const H2Server&) = delete;
  H2Server& operator=(const H2Server&) = delete;

  std::string URL() const { return "https://127.0.0.1:" + std::to_string(port_); }

  // The next n requests have their stream reset with this error code once
  // they arrived whole (7: REFUSED_STREAM, 2: INTERNAL_ERROR).
  void ResetNext(int n, uint32_t code) {
    resetsLeft_ = n;
    resetCode_ = code;
  }
  // Requests that arrived whole, on any connection.
  int Requests() const { return requests_; }

 private:
  static int selectH2(SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
                      unsigned int inlen, void*) {
    static const unsigned char h2[] = {2, 'h', '2'};
    unsigned char* chosen = nullptr;
    if (SSL_select_next_proto(&chosen, outlen, h2, sizeof h2, in, inlen) != OPENSSL_NPN_NEGOTIATED) {
      return SSL_TLSEXT_ERR_ALERT_FATAL;
    }
    *out = chosen;
    return SSL_TLSEXT_ERR_OK;
  }

  void acceptAll() {
    for (;;) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard lock(mu_);
      connections_.push_back(fd);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  static bool readFull(SSL* ssl, std::string& into, size_t n) {
    into.resize(n);
    for (size_t got = 0; got < n;) {
      const int r = SSL_read(ssl, into.data() + got, static_cast<int>(n - got));
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    return true;
  }

  static void send(SSL* ssl, uint8_t type, uint8_t flags, uint32_t stream, std::string_view payload) {
    std::string frame = {static_cast<char>(payload.size() >> 16), static_cast<char>(payload.size() >> 8),
                         static_cast<char>(payload.size()),       static_cast<char>(type),
                         static_cast<char>(flags),                static_cast<char>(stream >> 24),
                         static_cast<char>(stream >> 16),         static_cast<char>(stream >> 8),
                         static_cast<char>(stream)};
    frame.append(payload);
    SSL_write(ssl, frame.data(), static_cast<int>(frame.size()));
  }

  // A request stream arrived whole: reset it, or answer ":status 200"
  // (index 8 of the static header table) with no body.
  void complete(SSL* ssl, uint32_t stream) {
    ++requests_;
    if (resetsLeft_ > 0) {
      --resetsLeft_;
      const uint32_t code = resetCode_;
      const char payload[] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                              static_cast<char>(code >> 8), static_cast<char>(code)};
      send(ssl, kRstStream, 0, stream, std::string_view(payload, 4));
      return;
    }
    send(ssl, kHeaders, kEndStream | kEndHeaders, stream, "\x88");
  }

  void serve(int fd) {
    // A write to a connection the client has closed fails instead of
    // ending the test process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    std::string buffer;
    if (SSL_accept(ssl) == 1 && readFull(ssl, buffer, 24)) {
      send(ssl, kSettings, 0, 0, "");
      while (readFull(ssl, buffer, 9)) {
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(buffer[i]); };
        const size_t length = (size_t{byte(0)} << 16) | (size_t{byte(1)} << 8) | byte(2);
        const uint8_t type = byte(3), flags = byte(4);
        const uint32_t stream =
            ((uint32_t{byte(5)} & 0x7f) << 24) | (uint32_t{byte(6)} << 16) | (uint32_t{byte(7)} << 8) | byte(8);
        if (!readFull(ssl, buffer, length)) break;
        if (type == kSettings && (flags & kAck) == 0) send(ssl, kSettings, kAck, 0, "");
        if (type == kPing && (flags & kAck) == 0) send(ssl, kPing, kAck, 0, buffer);
        if ((type == kHeaders || type == kData) && (flags & kEndStream) != 0) complete(ssl, stream);
        if (type == kGoAway) break;
      }
    }
    SSL_free(ssl);  // the descriptor is closed once no thread can use it
  }

  static constexpr uint8_t kData = 0, kHeaders = 1, kRstStream = 3, kSettings = 4, kPing = 6, kGoAway = 7;
  static constexpr uint8_t kAck = 1, kEndStream = 1, kEndHeaders = 4;

  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> requests_{0}, resetsLeft_{0};
  std::atomic<uint32_t> resetCode_{0};
  std::thread acceptor_;
  std::mutex mu_;
  std::vector<int> connections_;
  std::vector<std::thread> workers_;
};

}  // namespace client::testing
