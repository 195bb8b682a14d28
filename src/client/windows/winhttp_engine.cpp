// The engine on WinHTTP, the HTTP client Windows itself carries. It runs
// asynchronously: each step of a request (send, the answer's header, each
// read) completes in WinHTTP's own threads and wakes the caller, who waits
// in short slices so that a done context or a spent time limit is noticed
// at once. The caller then closes the request handle and returns; whatever
// WinHTTP still finishes lands in state that lives until the handle is gone.
//
// WinHTTP follows no redirect here (the engine does, by the shared rules),
// keeps no cookies, and trusts what the Windows certificate store trusts.
#include "client/http.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <tuple>

#include "base/text.h"
#include "client/engine_rules.h"
#include "client/url.h"
#include "client/windows/winhttp_errors.h"

namespace client {

namespace {

// A done context is noticed within this time, even while a step waits for
// the network.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
constexpr DWORD kReadSize = 64 * 1024;
// Requests to one host at once, as the libcurl engine allows connections:
// room for what a command sends together; more wait their turn. WinHTTP's
// own limit (WINHTTP_OPTION_MAX_CONNS_PER_SERVER) is not kept by every
// implementation (Wine's opens a connection per request), and a server
// with fewer workers than connections would leave the rest waiting.
constexpr int kMaxHostRequests = 16;
// The most room taken ahead for an answer on the strength of its declared
// length, which a misbehaving server could overstate.
constexpr size_t kMaxBodyReserve = size_t{64} << 20;

std::wstring widenUtf8(std::string_view s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// Header bytes one for one, so that WinHTTP sends each byte as it was.
std::wstring widenBytes(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (char c : s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string narrowBytes(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t c : s) out.push_back(c <= 0xff ? static_cast<char>(c) : '?');
  return out;
}

// One request handle's progress, shared by the caller and WinHTTP's
// callback, which may still arrive after the caller gave up waiting.
struct Call {
  std::mutex mu;
  std::condition_variable changed;
  // The step under way ended, with this WinHTTP code (0: success) and, for
  // a read, this many bytes.
  bool stepDone = false;
  DWORD error = 0;
  DWORD bytes = 0;
  // What a failed certificate check found.
  DWORD certificateFlags = 0;
  // The request began to go out on a connection.
  bool sending = false;
  // The request body and the read buffer, which WinHTTP uses until the
  // handle closes.
  std::string body;
  std::vector<char> buffer;
};

void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  if (context == 0) return;  // a session or connection handle
  auto* owner = reinterpret_cast<std::shared_ptr<Call>*>(context);
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    delete owner;  // the last word about the handle
    return;
  }
  Call& call = **owner;
  std::lock_guard lock(call.mu);
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST: call.sending = true; return;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE: call.certificateFlags = *static_cast<DWORD*>(info); return;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: call.bytes = length; break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: call.error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError; break;
    default: return;
  }
  call.stepDone = true;
  call.changed.notify_all();
}

constexpr DWORD kNotifications = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                                 WINHTTP_CALLBACK_FLAG_SEND_REQUEST | WINHTTP_CALLBACK_FLAG_SECURE_FAILURE;

// Closes a request handle when the exchange ends, however it ends: WinHTTP
// then stops what is under way, and closes the connection unless the
// answer was read whole.
struct RequestCloser {
  HINTERNET handle;
  ~RequestCloser() { WinHttpCloseHandle(handle); }
};

// One hop of a request: the URL, method, fields and body it goes with.
struct Hop {
  URL url;
  std::string method;
  std::vector<Header> headers;
  std::optional<std::string> body;
};

// Waits on changed until ready() holds, in slices short enough that a
// done context or a spent time limit ends the wait at once.
template <typename Ready>
base::Error waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, const base::Context& ctx,
                    std::optional<base::Clock::time_point> deadline, std::chrono::milliseconds limit, Ready ready) {
  while (!ready()) {
    if (base::Error e = ctx.Err()) return e;
    auto until = base::Clock::now() + kWaitSlice;
    if (deadline) {
      if (base::Clock::now() >= *deadline) return TimeLimitError(limit);
      until = std::min(until, *deadline);
    }
    changed.wait_until(lock, until);
  }
  return base::Error();
}

void dropHeader(std::vector<Header>& headers, std::string_view name) {
  std::erase_if(headers, [&](const Header& h) { return base::EqualFold(h.name, name); });
}

std::vector<Header> parseHeaders(std::string_view raw) {
  std::vector<Header> out;
  bool statusLine = true;
  for (const std::string& line : base::Split(raw, "\r\n")) {
    if (statusLine) {
      statusLine = false;
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string_view text(line);
    out.push_back(Header{std::string(base::TrimSpace(text.substr(0, colon))),
                         std::string(base::TrimSpace(text.substr(colon + 1)))});
  }
  return out;
}

std::optional<size_t> parseLength(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  size_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n;
}

// The way a request leaves: direct, through a named proxy or as the
// system's settings say, and on a kept-alive connection or a new one.
// Each way has a WinHTTP session of its own, since a session carries its
// proxy and pools its connections.
//
// Only the requests that may go out twice share kept-alive connections.
// WinHTTP may send a request again by itself when such a connection turns
// out to be dead; a connection just opened for one request cannot be, so a
// write reaches the server at most once, for the price of a connection
// (and a handshake) per write.
struct Route {
  bool keepAlive = true;
  // "": direct; kSystemProxy: the system's settings; else "host:port".
  std::string proxy;
  // For a named proxy, its user and password, percent-decoded.
  std::string proxyUser, proxyPassword;
};

constexpr std::string_view kSystemProxy = "*";

// A proxy given without port listens where other clients look for it.
constexpr std::string_view kDefaultProxyPort = "1080";

}  // namespace

struct Engine::Impl {
  Options options;
  // Neither HTTPS_PROXY nor HTTP_PROXY is set: the system's proxy
  // settings apply, except to the hosts NO_PROXY names.
  bool systemProxy = false;

  std::mutex mu;  // guards sessions, connections and busy
  // Requests under way per scheme, host and port.
  std::map<std::string, int> busy;
  std::condition_variable turnEnded;
  std::map<std::pair<bool, std::string>, HINTERNET> sessions;
  // WinHTTP's connection handles, one per session, scheme, host and port;
  // the sockets under them are pooled by the session.
  std::map<std::tuple<HINTERNET, std::string, std::string, int>, HINTERNET> connections;

  // Waits until fewer than kMaxHostRequests go to the URL's host, or the
  // context or the time limit ends the wait.
  base::Error takeTurn(const std::string& host, const base::Context& ctx,
                       std::optional<base::Clock::time_point> deadline, std::chrono::milliseconds limit);
  void endTurn(const std::string& host);
  base::Result<Route> route(const URL& url, bool keepAlive) const;
  base::Result<HINTERNET> session(const Route& route);
  base::Result<HINTERNET> connection(const Route& route, const URL& url);
  // One request and its answer, without redirects. started becomes true
  // once the request began to go out.
  base::Result<Response> exchange(const base::Context& ctx, std::optional<base::Clock::time_point> deadline,
                                  const Request& req, const Hop& hop, bool& started);
};

// The proxy is decided by the variables' rules (proxy.h), or by the
// system's settings when no variable is set; a loopback host goes direct
// either way.
base::Result<Route> Engine::Impl::route(const URL& url, bool keepAlive) const {
  const std::string host = url.hostname();
  Route out{.keepAlive = keepAlive};
  if (systemProxy) {
    // The variables' rules tell the hosts to reach directly.
    const ProxyConfig anyProxy{.httpProxy = "*", .httpsProxy = "*", .noProxy = options.proxy.noProxy};
    if (!anyProxy.ProxyFor(url.scheme, host, PortOf(url)).empty()) out.proxy = kSystemProxy;
    return out;
  }
  const std::string proxy = options.proxy.ProxyFor(url.scheme, host, PortOf(url));
  if (proxy.empty()) return out;
  base::Result<URL> proxyURL = ParseURL(proxy);
  if (!proxyURL.ok()) return base::Wrap(proxyURL.error(), "invalid proxy URL");
  // WinHTTP speaks to a proxy in plain HTTP only (CONNECT for https URLs).
  if (proxyURL->scheme != "http") return base::New("unsupported proxy scheme " + base::Quote(proxyURL->scheme));
  out.proxy = proxyURL->host;
  if (proxyURL->port().empty()) out.proxy += ":" + std::string(kDefaultProxyPort);
  if (!proxyURL->userinfo.empty()) {
    const std::string& info = proxyURL->userinfo;
    const size_t colon = info.find(':');
    out.proxyUser = PercentDecode(std::string_view(info).substr(0, colon));
    if (colon != std::string::npos) out.proxyPassword = PercentDecode(std::string_view(info).substr(colon + 1));
  }
  return out;
}

base::Result<HINTERNET> Engine::Impl::session(const Route& route) {
  // mu is held.
  HINTERNET& session = sessions[{route.keepAlive, route.proxy}];
  if (session != nullptr) return session;
  const DWORD flags = WINHTTP_FLAG_ASYNC;
  if (route.proxy.empty()) {
    session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, flags);
  } else if (route.proxy == kSystemProxy) {
    // Windows 8.1 and later find the proxy as the system is set to (fixed,
    // detected or by script); before, the one set in the registry.
    session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, flags);
    if (session == nullptr) {
      session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, flags);
    }
  } else {
    const std::wstring name = widenUtf8(route.proxy);
    session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, name.c_str(), L"", flags);
  }
  if (session == nullptr || WinHttpSetStatusCallback(session, &onStatus, kNotifications, 0) ==
                                WINHTTP_INVALID_STATUS_CALLBACK) {
    const base::Error e = base::Wrap(WinHttpError(GetLastError(), 0, ""), "cannot start WinHTTP");
    if (session != nullptr) WinHttpCloseHandle(session);
    sessions.erase({route.keepAlive, route.proxy});
    return e;
  }
  // Each of these is a wish: a Windows without HTTP/2 (before Windows 10
  // 1607) or without decompression (before 8.1) refuses it and goes on
  // with HTTP/1.1 and plain answers.
  DWORD http2 = WINHTTP_PROTOCOL_FLAG_HTTP2;
  WinHttpSetOption(session, WINHTTP_OPTION_ENABLE_HTTP_PROTOCOL, &http2, sizeof http2);
  DWORD gzip = WINHTTP_DECOMPRESSION_FLAG_GZIP;
  WinHttpSetOption(session, WINHTTP_OPTION_DECOMPRESSION, &gzip, sizeof gzip);
  DWORD perHost = kMaxHostRequests;
  WinHttpSetOption(session, WINHTTP_OPTION_MAX_CONNS_PER_SERVER, &perHost, sizeof perHost);
  return session;
}

base::Error Engine::Impl::takeTurn(const std::string& host, const base::Context& ctx,
                                   std::optional<base::Clock::time_point> deadline, std::chrono::milliseconds limit) {
  std::unique_lock lock(mu);
  if (base::Error e = waitFor(lock, turnEnded, ctx, deadline, limit, [&] { return busy[host] < kMaxHostRequests; })) {
    return e;
  }
  ++busy[host];
  return base::Error();
}

void Engine::Impl::endTurn(const std::string& host) {
  std::lock_guard lock(mu);
  if (--busy[host] == 0) busy.erase(host);
  turnEnded.notify_all();
}

Engine::Engine(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  const ProxyConfig& proxy = impl_->options.proxy;
  impl_->systemProxy = proxy.httpProxy.empty() && proxy.httpsProxy.empty();
}

Engine::~Engine() {
  for (const auto& [key, handle] : impl_->connections) WinHttpCloseHandle(handle);
  for (const auto& [key, handle] : impl_->sessions) WinHttpCloseHandle(handle);
}

base::Result<HINTERNET> Engine::Impl::connection(const Route& route, const URL& url) {
  const int port = PortOf(url);
  const std::string host = url.hostname();
  std::lock_guard lock(mu);
  base::Result<HINTERNET> session = this->session(route);
  if (!session.ok()) return session.error();
  const auto key = std::tuple{*session, url.scheme, host, port};
  HINTERNET& handle = connections[key];
  if (handle == nullptr) {
    handle = WinHttpConnect(*session, widenUtf8(host).c_str(), static_cast<INTERNET_PORT>(port), 0);
    if (handle == nullptr) {
      const DWORD code = GetLastError();
      connections.erase(key);
      return WinHttpError(code, 0, host);
    }
  }
  return handle;
}

base::Result<Response> Engine::Impl::exchange(const base::Context& ctx,
                                              std::optional<base::Clock::time_point> deadline, const Request& req,
                                              const Hop& hop, bool& started) {
  const bool keepAlive = IsRepeatable(hop.method);
  const std::string host = hop.url.hostname();
  base::Result<Route> way = route(hop.url, keepAlive);
  if (!way.ok()) return way.error();
  const std::string turn = hop.url.scheme + "://" + host + ":" + std::to_string(PortOf(hop.url));
  if (base::Error e = takeTurn(turn, ctx, deadline, req.timeout)) return e;
  struct TurnEnd {
    Impl* impl;
    const std::string& host;
    ~TurnEnd() { impl->endTurn(host); }
  } turnEnd{this, turn};
  base::Result<HINTERNET> connect = connection(*way, hop.url);
  if (!connect.ok()) return connect.error();
  std::string target = hop.url.path.empty() ? "/" : hop.url.path;
  if (hop.url.hasQuery) target += "?" + hop.url.query;
  // The URL is sent as written: it is escaped already.
  const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                      (hop.url.scheme == "https" ? WINHTTP_FLAG_SECURE : 0);
  HINTERNET handle = WinHttpOpenRequest(*connect, widenUtf8(hop.method).c_str(), widenBytes(target).c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  if (handle == nullptr) return WinHttpError(GetLastError(), 0, host);
  auto call = std::make_shared<Call>();
  auto* owner = new std::shared_ptr<Call>(call);
  if (!WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &owner, sizeof owner)) {
    const DWORD code = GetLastError();
    delete owner;  // no callback will name it
    WinHttpCloseHandle(handle);
    return WinHttpError(code, 0, host);
  }
  const RequestCloser closer{handle};

  DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | (keepAlive ? 0 : WINHTTP_DISABLE_KEEP_ALIVE);
  WinHttpSetOption(handle, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
  // The engine keeps the time itself (Request::timeout); WinHTTP's own
  // limits would end a slow download that the caller lets run.
  WinHttpSetTimeouts(handle, 0, 0, 0, 0);
  if (!way->proxyUser.empty()) {
    std::wstring user = widenUtf8(way->proxyUser);
    std::wstring password = widenUtf8(way->proxyPassword);
    WinHttpSetOption(handle, WINHTTP_OPTION_PROXY_USERNAME, user.data(), static_cast<DWORD>(user.size()));
    WinHttpSetOption(handle, WINHTTP_OPTION_PROXY_PASSWORD, password.data(), static_cast<DWORD>(password.size()));
  }
  std::wstring fields;
  for (const Header& h : hop.headers) fields += widenBytes(h.name + ": " + h.value + "\r\n");
  if (!fields.empty() &&
      !WinHttpAddRequestHeaders(handle, fields.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD |
                                                                                    WINHTTP_ADDREQ_FLAG_REPLACE)) {
    return WinHttpError(GetLastError(), 0, host);
  }

  // Waits for the step just begun; a done context or the spent time limit
  // ends the wait first, and the request with it.
  auto step = [&]() -> base::Error {
    std::unique_lock lock(call->mu);
    const base::Error stopped =
        waitFor(lock, call->changed, ctx, deadline, req.timeout, [&] { return call->stepDone; });
    started = started || call->sending;
    if (stopped) return stopped;
    call->stepDone = false;
    if (call->error != 0) return WinHttpError(call->error, call->certificateFlags, host);
    return base::Error();
  };
  auto failed = [&](BOOL ok) -> base::Error {
    if (ok) return step();
    const DWORD code = GetLastError();
    std::lock_guard lock(call->mu);
    started = started || call->sending;
    return WinHttpError(code, call->certificateFlags, host);
  };

  if (hop.body) call->body = *hop.body;
  void* data = call->body.empty() ? WINHTTP_NO_REQUEST_DATA : call->body.data();
  const auto size = static_cast<DWORD>(call->body.size());
  if (base::Error e = failed(WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, size, size, 0))) {
    return e;
  }
  if (base::Error e = failed(WinHttpReceiveResponse(handle, nullptr))) return e;

  Response response;
  DWORD status = 0;
  DWORD statusSize = sizeof status;
  if (!WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX)) {
    return WinHttpError(GetLastError(), 0, host);
  }
  response.status = static_cast<int>(status);
  DWORD rawSize = 0;
  WinHttpQueryHeaders(handle, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                      &rawSize, WINHTTP_NO_HEADER_INDEX);
  std::wstring raw(rawSize / sizeof(wchar_t) + 1, L'\0');
  if (rawSize > 0 && WinHttpQueryHeaders(handle, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                                         raw.data(), &rawSize, WINHTTP_NO_HEADER_INDEX)) {
    raw.resize(rawSize / sizeof(wchar_t));
    response.headers = parseHeaders(narrowBytes(raw));
  }

  // The declared length, when the body arrives as sent (not decompressed
  // on the way), tells a body cut short by a closed connection, which
  // WinHTTP may take for its end.
  const std::optional<size_t> declared = parseLength(response.header("Content-Length"));
  const bool asSent = response.header("Content-Encoding").empty();
  if (declared && *declared > 0) {
    const size_t cap = req.maxBody != 0 ? std::min(req.maxBody, kMaxBodyReserve) : kMaxBodyReserve;
    response.body.reserve(std::min(*declared, cap));
  }
  call->buffer.resize(kReadSize);
  while (true) {
    if (base::Error e = failed(WinHttpReadData(handle, call->buffer.data(), kReadSize, nullptr))) return e;
    const size_t n = call->bytes;
    if (n == 0) break;
    if (req.maxBody != 0 && response.body.size() + n > req.maxBody) {
      response.body.append(call->buffer.data(), req.maxBody - response.body.size());
      response.truncated = true;
      return response;  // closing the handle ends the transfer
    }
    response.body.append(call->buffer.data(), n);
    if (req.progress) req.progress(response.body.size(), declared.value_or(0));
  }
  const bool bodyless = hop.method == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200);
  if (declared && asSent && !bodyless && response.body.size() < *declared) {
    return base::New("transfer closed with " + std::to_string(*declared - response.body.size()) +
                     " bytes remaining to read");
  }
  return response;
}

base::Result<Response> Engine::Perform(const base::Context& ctx, const Request& req) {
  if (base::Error e = ctx.Err()) return e;
  base::Result<URL> url = CheckRequest(req);
  if (!url.ok()) return url.error();
  std::optional<base::Clock::time_point> deadline;
  if (req.timeout.count() > 0) deadline = base::Clock::now() + req.timeout;

  // As with libcurl: a request that may not be repeated and began to go out
  // may have been acted on, whichever hop failed.
  bool started = false;
  auto outcome = [&](base::Error e) -> base::Result<Response> {
    if (started && !IsRepeatable(req.method)) return base::Make<MaybeReceivedError>(std::move(e));
    return e;
  };
  Hop hop{.url = *url, .method = req.method, .headers = req.headers, .body = req.body};
  for (int redirects = 0;; ++redirects) {
    base::Result<Response> res = impl_->exchange(ctx, deadline, req, hop, started);
    if (!res.ok()) return outcome(res.error());
    if (!req.followRedirects) return res;
    const std::optional<Redirect> next = FollowRedirect(hop.url, hop.method, res->status, res->header("Location"));
    if (!next) return res;
    if (redirects == kMaxRedirects) return outcome(TooManyRedirectsError());
    hop.url = next->url;
    hop.method = next->method;
    if (!next->keepsBody) {
      hop.body.reset();
      dropHeader(hop.headers, "Content-Type");
    }
    if (!next->keepsAuthorization) dropHeader(hop.headers, "Authorization");
  }
}

}  // namespace client
