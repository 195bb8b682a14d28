// Client: the one way the program talks to the service. It normalizes the
// server URL, refuses to send credentials in clear text to remote hosts,
// places every API path under "/api/v1", attaches the bearer token,
// retries idempotent requests on transient failures, unwraps the "data"
// envelope of successful answers and turns error answers into APIError.
// What it relies on from the service is written down in
// SERVICE_CONTRACT.md beside this file.
//
// A Client holds no mutable state after New and may be used from several
// threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "client/errors.h"
#include "client/http.h"
#include "client/retry.h"
#include "client/url.h"
#include "json/record.h"

namespace client {

// New's refusal of plain HTTP to a non-local host; compare by identity.
const base::Error& ErrPlainHTTP();

// The canonical form of a server URL: lower-case scheme and host, no
// trailing slashes or "/api/v1", no user information, query or fragment.
// Also the key of the stored tokens.
base::Result<std::string> NormalizeServer(std::string_view server);

class Client {
 public:
  // What New's options adjust.
  struct Config {
    std::string token;  // empty: no Authorization header
    std::string userAgent = "ruvelo-client";
    bool insecure = false;  // plain HTTP to non-local hosts allowed
    int maxRetries = 3;     // after the first attempt
    Backoff backoff = defaultBackoff;
    std::chrono::milliseconds attemptTimeout = std::chrono::seconds(30);
    std::shared_ptr<Engine> engine;  // null: the process-wide engine
  };

  // The normalized server URL.
  const std::string& Server() const { return server_; }

  // Sends in as JSON (none when In is std::nullptr_t) and decodes the
  // "data" member of a successful answer into *out (nothing when out is
  // omitted). An error status gives the APIError the body describes.
  //   c.Do(ctx, "GET", "products", nullptr, &products);
  //   c.Do(ctx, "POST", path, newDefect, &created);
  //   c.Do(ctx, "DELETE", path);
  template <class In = std::nullptr_t, class Out = std::nullptr_t>
  base::Error Do(const base::Context& ctx, std::string_view method, std::string_view path, const In& in = nullptr,
                 Out* out = nullptr) const;

  // The answer as it came, whatever its status; no JSON handling.
  base::Result<Response> Raw(const base::Context& ctx, std::string_view method, std::string_view path,
                             std::string_view contentType, const std::optional<std::string>& body) const;

  // One request with the retries that apply to its method.
  base::Result<Response> send(const base::Context& ctx, std::string_view method, std::string_view path,
                              std::string_view contentType, const std::optional<std::string>& body) const;

  // The absolute URL of an API path ("products", "/api/v1/products?x=1").
  base::Result<std::string> resolve(std::string_view path) const;

 private:
  Client() = default;
  friend base::Result<Client> New(std::string_view server, const std::vector<std::function<void(Config&)>>& options);

  base::Result<Response> once(const base::Context& ctx, const std::string& method, const std::string& url,
                              std::string_view contentType, const std::optional<std::string>& body) const;
  // Do without the typed ends: data receives the "data" member (left null
  // when there is nothing to decode); null data skips decoding.
  base::Error doJSON(const base::Context& ctx, std::string_view method, std::string_view path,
                     const json::Value* request, json::Document* data) const;
  static base::Error decodeError(std::string_view method, std::string_view path, const base::Error& cause);

  std::string server_;
  URL base_;
  Config config_;
};

using Option = std::function<void(Client::Config&)>;

Option WithToken(std::string token);
Option WithUserAgent(std::string userAgent);
Option AllowInsecure();
// For tests and tools: the waits between attempts, the limit of one
// attempt, and the engine that carries the requests.
Option WithBackoff(Backoff backoff);
Option WithAttemptTimeout(std::chrono::milliseconds limit);
Option WithEngine(std::shared_ptr<Engine> engine);

// A client of the server; options apply in the order given.
base::Result<Client> New(std::string_view server, const std::vector<Option>& options = {});

template <class In, class Out>
base::Error Client::Do(const base::Context& ctx, std::string_view method, std::string_view path, const In& in,
                       Out* out) const {
  std::optional<json::Value> request;
  if constexpr (!std::is_same_v<In, std::nullptr_t>) request = json::Encode(in);
  json::Document data;
  const bool wanted = !std::is_same_v<Out, std::nullptr_t> && out != nullptr;
  if (base::Error e = doJSON(ctx, method, path, request ? &*request : nullptr, wanted ? &data : nullptr)) return e;
  if constexpr (!std::is_same_v<Out, std::nullptr_t>) {
    if (wanted && !data.is_null()) {
      if (base::Error e = json::Decode(data, *out)) return decodeError(method, path, e);
    }
  }
  return base::Error();
}

}  // namespace client
