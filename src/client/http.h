// The HTTP engine under every request of the program: the service client
// and the release downloads both go through it.
//
// One Engine keeps its connections alive and reuses them for all its
// requests, from any number of threads at once; it speaks HTTP/2 when a
// server offers it over TLS, always verifies certificates against the
// system trust store, honours the usual proxy variables (see proxy.h;
// on Windows, where none is set, the system's proxy settings), follows
// redirects without carrying an Authorization header to another host,
// and stops a transfer within a few tens of milliseconds when the
// caller's context is done. Nothing of a request's headers is ever logged
// or put into an error message.
//
// Each system has its engine: libcurl's in posix/, WinHTTP's in windows/.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "client/proxy.h"

namespace client {

struct Header {
  std::string name;
  std::string value;
};

struct Request {
  std::string method;  // upper case: GET, POST, ...
  std::string url;     // absolute http:// or https:// URL
  std::vector<Header> headers;
  // Sent whenever present, even when empty.
  std::optional<std::string> body;
  // Limit for this one attempt, connecting and reading included; 0: none.
  std::chrono::milliseconds timeout{0};
  // Stop reading once the body exceeds this many bytes; 0: no limit.
  size_t maxBody = 0;
  // False: a redirect is returned as the response, for callers that check
  // every location before they go there.
  bool followRedirects = true;
  // Called as the body arrives with the bytes so far and the announced
  // length (0 when unknown).
  std::function<void(size_t received, size_t total)> progress;
};

// A request whose method may not be repeated (anything but GET, HEAD and
// OPTIONS) failed after it had begun to go out: the server may have
// received it and acted on it. The engine never sends such a request a
// second time, so only a look at the server tells what happened. The
// message is the cause's.
class MaybeReceivedError final : public base::ErrorValue {
 public:
  explicit MaybeReceivedError(base::Error cause) : cause_(std::move(cause)) {}
  std::string Text() const override { return cause_.Message(); }
  std::vector<base::Error> Unwrap() const override { return {cause_}; }

 private:
  base::Error cause_;
};

// A failure that another attempt would meet again: the redirects went
// round in a circle, or the answer was larger than the caller takes. It is
// never tried again. The message is the cause's.
class PersistentError final : public base::ErrorValue {
 public:
  explicit PersistentError(base::Error cause) : cause_(std::move(cause)) {}
  std::string Text() const override { return cause_.Message(); }
  std::vector<base::Error> Unwrap() const override { return {cause_}; }

 private:
  base::Error cause_;
};

struct Response {
  int status = 0;
  // The final response's header fields, in the order received.
  std::vector<Header> headers;
  std::string body;
  // The body was cut at Request::maxBody.
  bool truncated = false;

  // The first value of the named field (names compare ignoring case), or "".
  std::string header(std::string_view name) const;
};

class Engine {
 public:
  struct Options {
    // Empty: every request goes direct.
    ProxyConfig proxy;
    // Trusted certificates in place of the system store's bundle file and
    // directory; empty keeps the system's (see posix/cert_dir.h). Files of
    // OpenSSL's kind: on Windows, where the system's certificate store is
    // what a handshake trusts, both are ignored, and a certificate
    // authority to trust goes into that store.
    std::string caFile;
    std::string caDir;

    // The proxy variables, and SSL_CERT_FILE and SSL_CERT_DIR as OpenSSL
    // tools read them.
    static Options FromEnvironment(const std::function<std::string(std::string_view)>& getenv);
  };

  // An engine configured from the process environment.
  Engine();
  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // One attempt. A response of any status is a success; a failure without
  // response is an error whose message is the reason ("connection
  // refused"). A done context ends the transfer with ctx.Err(); the
  // request's own time limit ends it with an error that wraps
  // base::ErrDeadlineExceeded(). Only GET, HEAD and OPTIONS are ever sent
  // twice within an attempt (when a kept-alive connection turns out to be
  // gone): any other request that fails once it has begun to go out fails
  // with a MaybeReceivedError.
  base::Result<Response> Perform(const base::Context& ctx, const Request& req);

  // The process-wide engine, so that short-lived clients (one per MCP tool
  // call) still share connections.
  static std::shared_ptr<Engine> Shared();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace client
