/*
 * Answers the mock service's HTTP requests without touching a socket: Handle takes a Request and
 * returns an Answer holding the reply, a delay and how to hang up, which the caller has to carry
 * out. Requests below "/_mock" go to control(), which reads the log, sets faults or resets the
 * state. Others are logged, then answered by a matching fault or by api(), which authenticates,
 * finds the endpoint and runs its handler on the model. Model, faults and log are shared between
 * requests and guarded by one mutex.
 */
#include "mock/service.h"

#include <optional>

#include "base/text.h"
#include "json/decode_text.h"
#include "json/record_values.h"
#include "mock/auth.h"
#include "mock/endpoints.h"

namespace mock {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding; in a query ("form"), "+" stands for a blank.
std::optional<std::string> unescape(std::string_view s, bool form) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      // An escape cut off by the end of the text gives -1, the same as a bad digit, so "%", "%4"
      // and "%zz" are all malformed. "%2F" gives 2 * 16 + 15 = 47, a slash.
      const int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (form && s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

// The query's keys and values; the first of repeated keys counts.
std::optional<std::map<std::string, std::string>> parseQuery(std::string_view query) {
  std::map<std::string, std::string> out;
  for (const std::string& pair : base::Split(query, "&")) {
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    // Without "=" eq is npos, and substr(0, npos) takes the whole pair as the key.
    auto key = unescape(std::string_view(pair).substr(0, eq), true);
    // The case without "=" needs its own branch: npos + 1 wraps to 0, so the substr would return
    // the key as the value.
    auto value = eq == std::string::npos ? std::optional<std::string>("")
                                         : unescape(std::string_view(pair).substr(eq + 1), true);
    if (!key || !value) return std::nullopt;
    out.emplace(std::move(*key), std::move(*value));
  }
  return out;
}

// Header names are compared without case. The first match counts, and a missing header reads like
// an empty one.
std::string header(const Request& req, std::string_view name) {
  for (const auto& [k, v] : req.headers) {
    if (base::EqualFold(k, name)) return v;
  }
  return "";
}

Reply faultReply(const Fault& f) {
  // A fault that closes or drops the connection may come without a status; it then gets 200.
  Reply reply{.status = f.Status == 0 ? 200 : static_cast<int>(f.Status), .body = f.body()};
  for (const auto& [k, v] : f.Headers) {
    // The content type has its own field in Reply, so it is kept out of the header list.
    if (base::EqualFold(k, "Content-Type")) {
      reply.contentType = v;
    } else {
      reply.headers.emplace_back(k, v);
    }
  }
  if (reply.contentType.empty() && !reply.body.empty()) {
    reply.contentType = json::IsValid(reply.body) ? "application/json" : "text/plain; charset=utf-8";
  }
  return reply;
}

Reply plainJSON(int status, const json::Value& v) {
  return TextReply(status, "application/json", json::Dump(v, false));
}

Router endpoints() {
  Router r;
  AddIdentityEndpoints(r);
  AddStructureEndpoints(r);
  AddRequirementEndpoints(r);
  AddConstraintEndpoints(r);
  AddDefectEndpoints(r);
  AddDocumentEndpoints(r);
  AddCommentEndpoints(r);
  AddTestCaseEndpoints(r);
  AddTestRunEndpoints(r);
  AddSpecificationEndpoints(r);
  return r;
}

}  // namespace

// "/tools/mock/" and "tools/mock" both become "/tools/mock", and "/" becomes empty. Service puts
// the base path straight before "/api/v1", which needs the leading slash and no trailing one.
std::string CleanBasePath(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path.empty() ? std::string() : "/" + std::string(path);
}

// fresh() reads seed_ and settings_. Members are initialised in the order the class declares them,
// so both must be declared before model_.
Service::Service(Model seed, Settings settings)
    : seed_(std::move(seed)), settings_(std::move(settings)), model_(fresh()), router_(endpoints()) {}

// Copies the seed, so changes to model_ never reach seed_ and a reset can start over. A negative
// apiLevel keeps the level of the seed.
Model Service::fresh() const {
  Model m = seed_;
  if (settings_.apiLevel >= 0) m.Version.APILevel = settings_.apiLevel;
  return m;
}

Answer Service::Handle(const Request& req) {
  const std::string_view target = req.target;
  const size_t mark = target.find('?');
  const std::string_view path = target.substr(0, mark);
  // Without a "?" mark is npos, and mark + 1 would wrap to 0 and take the path as the query.
  const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);

  // Held until the answer is ready, handlers included, so requests are dealt with one at a time.
  // The delay is only returned, not waited for under the lock.
  std::lock_guard lock(mu_);
  // The control API also answers below the base path, so the service's
  // URL works for both.
  std::string_view local = path;
  if (!settings_.basePath.empty() && local.rfind(settings_.basePath + "/_mock", 0) == 0) {
    local.remove_prefix(settings_.basePath.size());
  }
  // Control requests return before record(), faults and latency, so a test's own calls don't show
  // up in the log or use up a fault. "/_mockery" doesn't count as one.
  if (local == "/_mock" || local.rfind("/_mock/", 0) == 0) return Answer{.reply = control(req, local)};
  // Logged before faults are applied, so that a request whose connection is dropped can still be
  // seen.
  record(req, path, query);
  Answer answer{.delay = settings_.latency};
  if (std::optional<Fault> f = faults_.Take(req.method, path, query)) {
    answer.reply = faultReply(*f);
    // Drop wins over Close when a fault has both.
    answer.hangup = f->Drop == "close"   ? Hangup::kClose
                    : f->Drop == "reset" ? Hangup::kReset
                    : f->Close           ? Hangup::kMidAnswer
                                         : Hangup::kNone;
    // Added to the general latency: 50 ms of latency and a DelayMS of 200 make 250 ms.
    answer.delay += std::chrono::milliseconds(f->DelayMS);
    return answer;
  }
  answer.reply = api(req, path, query);
  return answer;
}

void Service::record(const Request& req, std::string_view path, std::string_view query) {
  LoggedRequest r{.Method = req.method,
                  .Path = std::string(path),
                  .Query = std::string(query),
                  .Body = req.body,
                  .Connection = req.connection};
  for (const auto& [k, v] : req.headers) {
    const std::string name = base::ToLower(k);
    if (name == "authorization") {
      // The log keeps the kind of credential and, if it is valid, the user's name, but not the
      // credential itself. Cookies and proxy credentials are left out below.
      const std::string_view value = base::TrimSpace(v);
      // "bearer " has seven characters with its blank; a shorter value gives a shorter substr and
      // counts as "other".
      r.Authorization = base::EqualFold(value.substr(0, 7), "bearer ") ? "bearer" : "other";
      if (auto who = Authenticate(model_, value); who.ok() && who->user != nullptr) r.User = who->user->Username;
    } else if (name != "cookie" && name != "proxy-authorization" && name.rfind("remote_", 0) != 0 &&
               name.rfind("local_", 0) != 0) {
      r.Headers.emplace(name, v);
    }
  }
  log_.Add(std::move(r));
}

Reply Service::api(const Request& req, std::string_view path, std::string_view rawQuery) {
  const std::string prefix = settings_.basePath + "/api/v1";
  // The character after the prefix must be a slash, or "/api/v1x" would pass as "/api/v1".
  if (path.rfind(prefix, 0) != 0 || (path.size() > prefix.size() && path[prefix.size()] != '/')) {
    return ErrorReply(404, "not_found", "no such endpoint: " + std::string(path));
  }
  std::vector<std::string> segments;
  // Split first, decode after: an encoded slash, "%2F", stays inside its segment instead of making
  // two.
  for (const std::string& raw : SplitPath(path.substr(prefix.size()))) {
    std::optional<std::string> s = unescape(raw, false);
    if (!s) return ErrorReply(400, "bad_request", "malformed percent-encoding in the path");
    segments.push_back(std::move(*s));
  }
  std::optional<std::map<std::string, std::string>> query = parseQuery(rawQuery);
  if (!query) return ErrorReply(400, "bad_request", "malformed percent-encoding in the query");

  Router::Match match = router_.Find(req.method, segments);
  const bool isPublic = segments.size() == 1 && segments[0] == "version";
  Identity who;
  if (!isPublic) {
    // The route is already looked up, but a missing one is reported after this check. Without
    // valid credentials an unknown path gives the authentication error, not 404.
    base::Result<Identity> auth = Authenticate(model_, header(req, "Authorization"));
    if (!auth.ok()) return FailureReply(auth.error());
    who = *auth;
  }
  if (match.handler == nullptr) {
    if (match.allowed.empty()) return ErrorReply(404, "not_found", "no such endpoint: " + std::string(path));
    Reply reply = ErrorReply(405, "method_not_allowed", req.method + " is not allowed here");
    reply.headers.emplace_back("Allow", base::Join(match.allowed, ", "));
    return reply;
  }

  Call call{.model = model_,
            .who = who,
            .query = std::move(*query),
            .body = req.body,
            .contentType = header(req, "Content-Type"),
            .now = Now()};
  call.params = std::move(match.params);
  // The first parameter of such a path is taken to be the product. For
  // "/products/p1/requirements/FR-2" the params are p1 and FR-2; once the product is found the
  // handler sees FR-2 alone.
  if (segments.size() >= 2 && segments[0] == "products") {
    ProductModel* p = FindProduct(model_, call.params.front());
    // A product the caller may not see gets the same answer as one that doesn't exist, so the
    // reply doesn't reveal it.
    if (p == nullptr || !CanSee(who, *p)) {
      return ErrorReply(404, "not_found", "product " + base::Quote(call.params.front()) + " not found");
    }
    call.product = p;
    call.role = RoleIn(who, *p);
    call.params.erase(call.params.begin());
  }
  base::Result<Reply> reply = match.handler(call);
  return reply.ok() ? std::move(*reply) : FailureReply(reply.error());
}

Reply Service::control(const Request& req, std::string_view path) {
  const std::string& m = req.method;
  if (path == "/_mock/requests" && m == "GET") {
    json::Value out = json::Value::object();
    out["requests"] = json::Value::array();
    for (const LoggedRequest& r : log_.Entries()) out["requests"].push_back(json::Encode(r));
    out["connections"] = static_cast<int64_t>(log_.Connections());
    return plainJSON(200, out);
  }
  if (path == "/_mock/requests" && m == "DELETE") {
    log_.Clear();
    return NoContent();
  }
  if (path == "/_mock/faults" && m == "POST") {
    base::Result<Fault> f = json::DecodeText<Fault>(req.body);
    if (!f.ok()) return ErrorReply(400, "bad_request", "invalid fault: " + f.error().Message());
    if (f->Path.empty()) return ErrorReply(400, "bad_request", "a fault needs a path");
    // The checks come before faults_.Add, so a refused fault changes nothing.
    if (f->Times < 1) return ErrorReply(400, "bad_request", "a fault needs times of 1 or more");
    if (!f->Drop.empty() && f->Drop != "close" && f->Drop != "reset") {
      return ErrorReply(400, "bad_request", "a fault's drop is close or reset");
    }
    if (f->Skip < 0) return ErrorReply(400, "bad_request", "a fault's skip cannot be negative");
    // A status is required when the fault is an ordinary reply; with close or drop it may be left
    // out.
    if (!f->Close && f->Drop.empty() && (f->Status < 100 || f->Status > 599)) {
      return ErrorReply(400, "bad_request", "a fault needs a status from 100 to 599, close or drop");
    }
    faults_.Add(std::move(*f));
    return NoContent();
  }
  if (path == "/_mock/faults" && m == "DELETE") {
    faults_.Clear();
    return NoContent();
  }
  if (path == "/_mock/reset" && m == "POST") {
    // Runs under the lock taken in Handle, so no other request sees a new model with old faults or
    // an old log.
    model_ = fresh();
    faults_.Clear();
    log_.Clear();
    return NoContent();
  }
  // A known control path with the wrong method also ends here, with 404 and not the 405 that api()
  // gives.
  return ErrorReply(404, "not_found", "no such control endpoint: " + m + " " + std::string(path));
}

}  // namespace mock
