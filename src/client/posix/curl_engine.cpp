// The engine on libcurl.
#include "client/http.h"

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/io.h"
#include "base/text.h"
#include "client/engine_rules.h"
#include "client/posix/cert_dir.h"
#include "client/posix/libcurl.h"
#include "client/url.h"

namespace client {

namespace {

// A done context is noticed within this time, even while a transfer waits
// for the network.
constexpr auto kPollSlice = std::chrono::milliseconds(20);
// Idle handles and idle connections kept for reuse; more only arise from
// that many requests running at once.
constexpr long kMaxIdleHandles = 16;
// Connections to one host at once, when they cannot carry streams side by
// side (HTTP/1.1): room for the requests a command sends together (an item
// with every lookup list its view needs); further requests wait for one.
constexpr long kMaxHostConnections = 16;

// The loaded library; every caller runs on behalf of an engine whose
// constructor loaded it.
const libcurl::Functions& curl() { return **libcurl::Load(); }

// One request on its way: its easy handle, what has arrived so far and
// how it ended. The caller's thread prepares it and waits; the engine's
// driver thread runs it.
struct Transfer {
  CURL* easy = nullptr;
  Response response;
  size_t maxBody = 0;
  bool overLimit = false;
  // Whether the request may be sent again when its connection fails before
  // an answer; when it may not, whether it has begun to go out (and on which
  // redirect), and whether libcurl's own second try was stopped.
  bool repeatable = false;
  bool started = false;
  long startedAtRedirect = 0;
  bool secondTryStopped = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Set by the driver, under the engine's lock, once the transfer is out
  // of the multi handle; result is empty when the transfer was abandoned
  // or the multi handle failed (then failure says why).
  bool finished = false;
  std::optional<CURLcode> result;
  base::Error failure;
};

// The most room taken ahead for an answer on the strength of its declared
// length, which a misbehaving server could overstate.
constexpr size_t kMaxReserve = size_t{64} << 20;

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string& body = t->response.body;
  if (body.empty()) {
    // A large answer is received into room of its declared length rather
    // than copied each time it outgrows the last.
    curl_off_t declared = -1;
    curl().easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    if (declared > 0) {
      const size_t cap = t->maxBody != 0 ? std::min(t->maxBody, kMaxReserve) : kMaxReserve;
      body.reserve(std::min(static_cast<size_t>(declared), cap));
    }
  }
  if (t->maxBody != 0 && body.size() + n > t->maxBody) {
    body.append(data, t->maxBody - body.size());
    t->overLimit = true;
    return 0;  // ends the transfer
  }
  body.append(data, n);
  return n;
}

// Called each time the request is about to go out on a connection: once,
// once more per redirect followed, and again when libcurl tries it anew
// because a kept-alive connection died before an answer (HTTP/1.1) or the
// server refused the stream (HTTP/2). Only repeatable requests may go
// through that second try: anything else may already have been acted on.
// A pooled connection found dead before the request is written is replaced
// before this is called, so that case still goes through.
int onRequestStart(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  long redirects = 0;
  curl().easy_getinfo(t->easy, CURLINFO_REDIRECT_COUNT, &redirects);
  if (t->started && !t->repeatable && redirects == t->startedAtRedirect) {
    t->secondTryStopped = true;
    return CURL_PREREQFUNC_ABORT;
  }
  t->started = true;
  t->startedAtRedirect = redirects;
  return CURL_PREREQFUNC_OK;
}

int onProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  const auto& progress = *static_cast<const std::function<void(size_t, size_t)>*>(user);
  progress(static_cast<size_t>(received), static_cast<size_t>(total));
  return 0;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a redirect or an interim 1xx answer):
    // only the last one's fields count.
    t->response.headers.clear();
    return n;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  t->response.headers.push_back(Header{std::string(base::TrimSpace(line.substr(0, colon))),
                                       std::string(base::TrimSpace(line.substr(colon + 1)))});
  return n;
}

// "Couldn't connect" reads "couldn't connect", "SSL certificate problem" stays.
std::string lowerFirst(std::string text) {
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
  return text;
}

// The reason a transfer failed, as short as the cause allows.
base::Error transferError(CURL* easy, CURLcode code, const char* detail, const URL& url) {
  long osErrno = 0;
  curl().easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return base::New("no such host " + base::Quote(url.hostname()));
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      if (osErrno != 0) return base::SystemError(static_cast<int>(osErrno));
      break;
    case CURLE_OPERATION_TIMEDOUT: return base::Wrap(base::ErrDeadlineExceeded(), lowerFirst(detail));
    case CURLE_TOO_MANY_REDIRECTS: return TooManyRedirectsError();
    default: break;
  }
  return base::New(lowerFirst(detail[0] != '\0' ? detail : curl().easy_strerror(code)));
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl().slist_free_all(list); }
  void add(const std::string& line) { list = curl().slist_append(list, line.c_str()); }
};

}  // namespace

// The engine's one multi handle, driven by a thread of its own: it holds
// the connection cache, so every request of every thread finds the
// connections already open, HTTP/2 requests become streams of one
// connection, and HTTP/1.1 requests to one host share at most
// kMaxHostConnections connections (more wait their turn). Callers hand
// their transfers over and wait; a caller whose context is done asks the
// driver to take its transfer out, which stops it at once.
struct Engine::Impl {
  Options options;
  TrustPaths trust;
  base::Error unavailable;  // why libcurl could not be loaded; every request fails with it
  // DNS answers and TLS sessions are shared by all handles, so a second
  // concurrent request neither resolves again nor does a full handshake.
  CURLSH* share = nullptr;
  std::mutex shareLocks[CURL_LOCK_DATA_LAST];
  CURLM* multi = nullptr;

  std::mutex mu;                // guards everything below and each Transfer's finished, result and failure
  std::condition_variable done;  // a transfer finished
  std::vector<Transfer*> adding, removing;
  std::vector<CURL*> idle;  // easy handles kept for reuse
  bool stopping = false;
  std::thread driver;  // started by the first request

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->shareLocks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->shareLocks[data].unlock(); }

  CURL* acquire() {
    std::lock_guard lock(mu);
    if (idle.empty()) return curl().easy_init();
    CURL* easy = idle.back();
    idle.pop_back();
    return easy;
  }

  void release(CURL* easy) {
    std::lock_guard lock(mu);
    if (idle.size() < static_cast<size_t>(kMaxIdleHandles)) {
      idle.push_back(easy);
      return;
    }
    curl().easy_cleanup(easy);
  }

  void configure(CURL* easy, const Request& req, const URL& url, HeaderList& headers, Transfer& t) const;
  // Hands t to the driver and waits until it finished, the context is
  // done or the time limit passed; in the last two cases, the error.
  base::Error await(Transfer& t, const base::Context& ctx, const Request& req);
  void drive();
  // Marks t finished and wakes its caller; mu is held.
  void finish(Transfer& t);
};

Engine::Engine(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->trust = ChooseTrust(impl_->options.caFile, impl_->options.caDir, kSystemCertDir);
  if (auto lib = libcurl::Load(); !lib.ok()) {
    impl_->unavailable = lib.error();
    return;
  }
  impl_->share = curl().share_init();
  curl().share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &Impl::lock);
  curl().share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
  curl().share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
  curl().share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl().share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  impl_->multi = curl().multi_init();
  curl().multi_setopt(impl_->multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
  curl().multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
  curl().multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, kMaxIdleHandles);
}

Engine::~Engine() {
  if (impl_->share == nullptr) return;  // libcurl never loaded
  {
    std::lock_guard lock(impl_->mu);
    impl_->stopping = true;
  }
  curl().multi_wakeup(impl_->multi);
  if (impl_->driver.joinable()) impl_->driver.join();
  // The handles use the share and the multi handle's connections; they go first.
  for (CURL* easy : impl_->idle) curl().easy_cleanup(easy);
  curl().multi_cleanup(impl_->multi);
  curl().share_cleanup(impl_->share);
}

void Engine::Impl::configure(CURL* easy, const Request& req, const URL& url, HeaderList& headers,
                             Transfer& t) const {
  curl().easy_reset(easy);
  curl().easy_setopt(easy, CURLOPT_URL, req.url.c_str());
  curl().easy_setopt(easy, CURLOPT_SHARE, share);
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);  // abandoning a slow name lookup does not wait for it
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl().easy_setopt(easy, CURLOPT_PRIVATE, &t);
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects keep the Authorization header only on the same host, port and
  // scheme (libcurl's rule unless told otherwise, which this never does).
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, req.followRedirects ? 1L : 0L);
  curl().easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
  curl().easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  // Over TLS, a request waits for a connection being opened to learn
  // whether it speaks HTTP/2, so that concurrent requests become streams of
  // one connection. Plain HTTP is HTTP/1.1, where waiting gains nothing.
  if (url.scheme == "https") curl().easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
  curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (trust.file) curl().easy_setopt(easy, CURLOPT_CAINFO, trust.file->empty() ? nullptr : trust.file->c_str());
  if (trust.dir) curl().easy_setopt(easy, CURLOPT_CAPATH, trust.dir->c_str());
  curl().easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  // Compressed answers, in the one encoding every server offers.
  curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");

  // The proxy is decided here, never by libcurl's own reading of the
  // environment: "" makes the request go direct.
  const std::string proxy = options.proxy.ProxyFor(url.scheme, url.hostname(), PortOf(url));
  curl().easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());

  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
  curl().easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  t.repeatable = IsRepeatable(req.method);
  curl().easy_setopt(easy, CURLOPT_PREREQFUNCTION, &onRequestStart);
  curl().easy_setopt(easy, CURLOPT_PREREQDATA, &t);
  if (req.progress) {
    curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl().easy_setopt(easy, CURLOPT_XFERINFODATA, &req.progress);
  }

  bool hasContentType = false;
  for (const Header& h : req.headers) {
    hasContentType = hasContentType || base::EqualFold(h.name, "Content-Type");
    // "Name;" is libcurl's way to send a field with an empty value.
    headers.add(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
  }
  headers.add("Expect:");  // send bodies at once, without waiting for "100 Continue"

  const std::string& method = req.method;
  const bool sendsBody = req.body.has_value() || method == "POST" || method == "PUT" || method == "PATCH";
  if (sendsBody) {
    static const std::string none;
    const std::string& body = req.body ? *req.body : none;  // the request outlives the transfer
    curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl().easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    if (!hasContentType) headers.add("Content-Type:");  // no invented form type
    if (method != "POST") curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "HEAD") {
    curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);
}

void Engine::Impl::finish(Transfer& t) {
  t.finished = true;
  std::erase(removing, &t);
  done.notify_all();
}

void Engine::Impl::drive() {
  std::vector<Transfer*> running;
  std::unique_lock lock(mu);
  while (!stopping) {
    for (Transfer* t : adding) {
      curl().multi_add_handle(multi, t->easy);
      running.push_back(t);
    }
    adding.clear();
    // Removing an unfinished transfer closes its connection.
    while (!removing.empty()) {
      Transfer* t = removing.back();
      curl().multi_remove_handle(multi, t->easy);
      std::erase(running, t);
      finish(*t);
    }
    lock.unlock();
    int active = 0;
    const CURLMcode mc = curl().multi_perform(multi, &active);
    lock.lock();
    if (mc != CURLM_OK) {
      for (Transfer* t : running) {
        curl().multi_remove_handle(multi, t->easy);
        t->failure = base::New(lowerFirst(curl().multi_strerror(mc)));
        finish(*t);
      }
      running.clear();
    }
    int queued = 0;
    while (CURLMsg* msg = curl().multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      char* owner = nullptr;
      curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
      Transfer* t = reinterpret_cast<Transfer*>(owner);
      t->result = msg->data.result;
      // A finished transfer leaves its connection in the cache for the next.
      curl().multi_remove_handle(multi, t->easy);
      std::erase(running, t);
      finish(*t);
    }
    // Woken early by a new transfer, a removal or the engine's end.
    lock.unlock();
    curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
    lock.lock();
  }
}

base::Error Engine::Impl::await(Transfer& t, const base::Context& ctx, const Request& req) {
  std::optional<base::Clock::time_point> limit;
  if (req.timeout.count() > 0) limit = base::Clock::now() + req.timeout;
  std::unique_lock lock(mu);
  if (!driver.joinable()) driver = std::thread([this] { drive(); });
  adding.push_back(&t);
  curl().multi_wakeup(multi);
  base::Error stopped;
  while (!t.finished) {
    if (base::Error e = ctx.Err()) {
      stopped = e;
      break;
    }
    auto until = base::Clock::now() + kPollSlice;
    if (limit) {
      if (base::Clock::now() >= *limit) {
        stopped = TimeLimitError(req.timeout);
        break;
      }
      until = std::min(until, *limit);
    }
    done.wait_until(lock, until);
  }
  if (!t.finished) {
    removing.push_back(&t);
    curl().multi_wakeup(multi);
    done.wait(lock, [&] { return t.finished; });
  }
  if (stopped) return stopped;
  return t.failure;
}

base::Result<Response> Engine::Perform(const base::Context& ctx, const Request& req) {
  if (base::Error e = ctx.Err()) return e;
  if (impl_->unavailable) return impl_->unavailable;
  base::Result<URL> url = CheckRequest(req);
  if (!url.ok()) return url.error();

  Transfer t;
  t.easy = impl_->acquire();
  t.maxBody = req.maxBody;
  HeaderList headers;
  impl_->configure(t.easy, req, *url, headers, t);
  base::Error e = impl_->await(t, ctx, req);
  base::Result<Response> out = std::move(t.response);
  const bool cutShort = !e && *t.result == CURLE_WRITE_ERROR && t.overLimit;
  if (!e && t.secondTryStopped) {
    e = base::New("the connection ended before an answer arrived");
  } else if (!e && *t.result != CURLE_OK && !cutShort) {
    e = transferError(t.easy, *t.result, t.errorBuffer, *url);
  }
  if (e) {
    out = t.started && !t.repeatable ? base::Make<MaybeReceivedError>(e) : e;
  } else {
    // An answer cut at the caller's limit still has its status line.
    long status = 0;
    curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    out->status = static_cast<int>(status);
    out->truncated = cutShort;
  }
  impl_->release(t.easy);
  return out;
}

}  // namespace client
