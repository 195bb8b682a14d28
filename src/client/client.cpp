/*
 * Sends requests to the service's HTTP API and turns what comes back into a response or an error.
 * New checks the server address and applies the options; after that Raw and doJSON both go through
 * send, which resolves the path and then calls once, again if a retry is allowed. A single attempt
 * adds the headers and runs on the engine. Raw hands back a response whatever its status, while
 * doJSON makes an error of one outside 200 to 299.
 */
#include "client/client.h"

#include "base/text.h"

namespace client {

namespace {

constexpr std::string_view kAPIPrefix = "/api/v1";
// A bigger answer is not one the service gives; it ends the request rather
// than the process's memory.
constexpr size_t kMaxResponseBody = size_t{256} << 20;

std::string trimTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// Changes only a to z, whatever the locale, so get is sent as GET and retryable recognises it.
std::string upperASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Expects upper case. POST, PUT, PATCH and DELETE are not here: a repeat could make the same
// change twice.
bool retryable(const std::string& method) { return method == "GET" || method == "HEAD" || method == "OPTIONS"; }

}  // namespace

const base::Error& ErrPlainHTTP() {
  static const base::Error e = base::New(
      "refusing to send credentials over plain HTTP to a non-local server; use https:// (or allow plain HTTP "
      "explicitly)");
  return e;
}

base::Result<std::string> NormalizeServer(std::string_view server) {
  const std::string quoted = base::Quote(server);
  const std::string_view text = base::TrimSpace(server);
  if (text.empty()) return base::New("no server configured");
  if (text.find("://") == std::string_view::npos) {
    return base::New("server " + quoted + " must start with https:// or http://");
  }
  base::Result<URL> parsed = ParseURL(text);
  if (!parsed.ok()) return base::Wrap(parsed.error(), "invalid server URL " + quoted + ": " + parsed.error().Message());
  URL u = std::move(*parsed);
  if (u.scheme != "https" && u.scheme != "http") return base::New("server " + quoted + " must use https:// or http://");
  if (u.hostname().empty()) return base::New("server " + quoted + " has no host");
  u.host = base::ToLower(u.host);
  // A base path in front stays: the service may be mounted under a prefix.
  std::string path = trimTrailingSlashes(u.path);
  // A server given with the API prefix means the same as one without, since resolve adds it again.
  // /app//api/v1/ has lost its last slash by now; it loses the prefix here, and the second trim
  // turns /app/ into /app.
  if (path.ends_with(kAPIPrefix)) path.resize(path.size() - kAPIPrefix.size());
  u.path = trimTrailingSlashes(path);
  u.userinfo.clear();
  u.query.clear();
  u.hasQuery = false;
  u.fragment.clear();
  return u.String();
}

// The closure assigns a copy and keeps its own, so the same option can be used for several
// clients.
Option WithToken(std::string token) {
  return [token = std::move(token)](Client::Config& c) { c.token = token; };
}
Option WithUserAgent(std::string userAgent) {
  return [userAgent = std::move(userAgent)](Client::Config& c) { c.userAgent = userAgent; };
}
Option AllowInsecure() {
  return [](Client::Config& c) { c.insecure = true; };
}
Option WithBackoff(Backoff backoff) {
  return [backoff = std::move(backoff)](Client::Config& c) { c.backoff = backoff; };
}
Option WithAttemptTimeout(std::chrono::milliseconds limit) {
  return [limit](Client::Config& c) { c.attemptTimeout = limit; };
}
Option WithEngine(std::shared_ptr<Engine> engine) {
  return [engine = std::move(engine)](Client::Config& c) { c.engine = engine; };
}

base::Result<Client> New(std::string_view server, const std::vector<Option>& options) {
  base::Result<std::string> normalized = NormalizeServer(server);
  if (!normalized.ok()) return normalized.error();
  Client c;
  c.server_ = *normalized;
  c.base_ = *ParseURL(c.server_);
  // Options run in order, so a later one wins over an earlier. They must run before the check on
  // plain HTTP, which AllowInsecure switches off.
  for (const Option& apply : options) apply(c.config_);
  // HTTPS is never relaxed; only plain HTTP to a remote host can be allowed.
  if (c.base_.scheme == "http" && !c.config_.insecure && !isLoopback(c.base_.hostname())) return ErrPlainHTTP();
  if (!c.config_.engine) c.config_.engine = Engine::Shared();
  return c;
}

base::Result<std::string> Client::resolve(std::string_view path) const {
  if (path.find("://") != std::string_view::npos) {
    return base::New("API path " + base::Quote(path) + " must be relative to " + std::string(kAPIPrefix));
  }
  // In a path that is empty or all slashes the search finds nothing; min turns that npos into the
  // path's length, as substr would throw on it.
  std::string rest(path.substr(std::min(path.find_first_not_of('/'), path.size())));
  rest.insert(0, "/");
  // The paths items, /items and /api/v1/items all end up as /api/v1/items under the base path;
  // /api/v1 alone leaves nothing and becomes /api/v1/.
  if (rest.starts_with(kAPIPrefix)) rest.erase(0, kAPIPrefix.size());
  const std::string joined = base_.path + std::string(kAPIPrefix) + (rest.empty() ? "/" : rest);
  base::Result<URL> ref = ParseURL(joined);
  if (!ref.ok()) return base::Wrap(ref.error(), "invalid API path " + base::Quote(path) + ": " + ref.error().Message());
  // Scheme and host are the configured server's; only path and query come from the caller, so a
  // path cannot name another host.
  URL target = base_;
  target.path = removeDotSegments(ref->path);
  target.query = ref->query;
  target.hasQuery = ref->hasQuery;
  return target.String();
}

base::Result<Response> Client::once(const base::Context& ctx, const std::string& method, const std::string& url,
                                    std::string_view contentType, const std::optional<std::string>& body) const {
  Request req{.method = method, .url = url, .body = body, .timeout = config_.attemptTimeout,
              .maxBody = kMaxResponseBody};
  req.headers.push_back({"Accept", "application/json"});
  if (body && !contentType.empty()) req.headers.push_back({"Content-Type", std::string(contentType)});
  if (!config_.userAgent.empty()) req.headers.push_back({"User-Agent", config_.userAgent});
  if (!config_.token.empty()) req.headers.push_back({"Authorization", "Bearer " + config_.token});
  base::Result<Response> res = config_.engine->Perform(ctx, req);
  if (!res.ok()) {
    base::Error cause = res.error();
    // The change may have been made although no answer came, and it is
    // never sent twice: whoever asked for it has to look before asking again.
    if (cause.As<MaybeReceivedError>() != nullptr) {
      cause = base::Wrap(cause, cause.Message() + "; the change may have been applied; check before running it again");
    }
    return base::Make<TransportError>(method, url, cause);
  }
  // A body cut off at the limit is an error even under a good status, so that no caller decodes
  // half an answer.
  if (res->truncated) {
    return base::Make<TransportError>(
        method, url,
        base::Make<PersistentError>(
            base::New("response body exceeds " + std::to_string(kMaxResponseBody >> 20) + " MiB")));
  }
  return res;
}

base::Result<Response> Client::send(const base::Context& ctx, std::string_view method, std::string_view path,
                                    std::string_view contentType, const std::optional<std::string>& body) const {
  base::Result<std::string> url = resolve(path);
  if (!url.ok()) return url.error();
  const std::string verb = upperASCII(method);
  for (int retry = 0;; ++retry) {
    base::Result<Response> outcome = once(ctx, verb, *url, contentType, body);
    // Counting starts at 0: with maxRetries 2 there are at most three attempts, and the third
    // outcome is returned as it is, good or bad. Methods that are not retryable leave after the
    // first.
    if (!retryable(verb) || retry >= config_.maxRetries || ctx.Done()) return outcome;
    // An outcome for which retryDelay gives no delay is final.
    const std::optional<base::Clock::duration> delay = retryDelay(outcome, config_.backoff(retry));
    if (!delay) return outcome;
    if (!ctx.Sleep(*delay)) {
      // Interrupted while waiting: a response in hand is still the answer;
      // without one, the interruption is, reported like one during a transfer.
      if (outcome.ok()) return outcome;
      return base::Make<TransportError>(verb, *url, ctx.Err());
    }
  }
}

base::Result<Response> Client::Raw(const base::Context& ctx, std::string_view method, std::string_view path,
                                   std::string_view contentType, const std::optional<std::string>& body) const {
  return send(ctx, method, path, contentType, body);
}

base::Error Client::decodeError(std::string_view method, std::string_view path, const base::Error& cause) {
  return base::Wrap(cause, "decode response from " + std::string(method) + " " + std::string(path) + ": " +
                               cause.Message());
}

base::Error Client::doJSON(const base::Context& ctx, std::string_view method, std::string_view path,
                           const std::optional<std::string>& request, std::string* answer) const {
  base::Result<Response> res = send(ctx, method, path, "application/json", request);
  if (!res.ok()) return res.error();
  if (res->status < 200 || res->status > 299) return ParseError(*res);
  // The empty Error means success, and answer is left as it was when there is nothing to store. A
  // caller that needs a body must pass in an empty string to notice that none came.
  if (answer == nullptr || res->status == 204 || base::TrimSpace(res->body).empty()) return base::Error();
  *answer = std::move(res->body);
  return base::Error();
}

base::Error Client::missingEnvelope(std::string_view method, std::string_view path) {
  return base::New("decode response from " + std::string(method) + " " + std::string(path) + ": missing data envelope");
}

base::Error Client::missingRecord(std::string_view method, std::string_view path) {
  return base::New("decode response from " + std::string(method) + " " + std::string(path) + ": no data in the answer");
}

}  // namespace client
