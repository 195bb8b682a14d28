/*
 * Decides, without any I/O, whether a request may be sent and where a redirect leads. CheckRequest
 * vets a request and returns its parsed URL; FollowRedirect resolves a Location against such a URL
 * and says which method, body and authorization carry over. Redirects it cannot use yield no
 * value, whereas bad requests yield an error.
 */
#include "client/engine_rules.h"

#include <cstdlib>

#include "base/text.h"

namespace client {

namespace {

bool isToken(std::string_view s) {
  static constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
  if (s.empty()) return false;
  for (char c : s) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Besides ASCII letters and digits only these marks pass, so spaces, colons and control
    // characters are refused in methods and header names.
    if (!alnum && marks.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// "30s", "1.5s", "200ms".
std::string formatDuration(std::chrono::milliseconds d) {
  const long long ms = d.count();
  if (ms < 1000) return std::to_string(ms) + "ms";
  std::string text = std::to_string(ms / 1000);
  if (const long long rest = ms % 1000; rest != 0) {
    // Adding 1000 keeps leading zeros: for 2050 ms, rest 50 becomes "1050", then "050", then "05",
    // giving "2.05s". A nonzero rest guarantees the trimming stops.
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + "s";
}

// The absolute URL a Location names, resolved against the request's URL:
// absolute, scheme-relative ("//host/path"), absolute-path or relative.
base::Result<URL> resolveLocation(const URL& from, std::string_view location) {
  // A scheme is whatever stands before a ":" that comes before any "/",
  // "?" or "#".
  const size_t colon = location.find(':');
  // With none of those marks present, find_first_of returns npos, which exceeds any position, so
  // the colon still counts.
  if (colon != std::string_view::npos && colon < location.find_first_of("/?#")) return ParseURL(location);
  if (location.starts_with("//")) return ParseURL(from.scheme + ":" + std::string(location));
  std::string reference(location);
  if (!location.starts_with("/")) {
    const size_t slash = from.path.rfind('/');
    // From "/a/b", "c" resolves to "/a/c", while "?x=1" keeps the full path: "/a/b?x=1".
    const std::string dir = slash == std::string::npos ? "/" : from.path.substr(0, slash + 1);
    reference = location.starts_with("?") ? from.path + reference : dir + reference;
  }
  base::Result<URL> ref = ParseURL(reference);
  if (!ref.ok()) return ref.error();
  URL out = from;
  out.path = removeDotSegments(ref->path);
  out.query = ref->query;
  out.hasQuery = ref->hasQuery;
  out.fragment.clear();
  return out;
}

}  // namespace

bool IsRepeatable(std::string_view method) { return method == "GET" || method == "HEAD" || method == "OPTIONS"; }

base::Result<URL> CheckRequest(const Request& req) {
  if (!isToken(req.method)) return base::New("invalid method " + base::Quote(req.method));
  base::Result<URL> url = ParseURL(req.url);
  if (!url.ok()) return url.error();
  if (url->scheme != "http" && url->scheme != "https") {
    return base::New("unsupported protocol scheme " + base::Quote(url->scheme));
  }
  if (url->hostname().empty()) return base::New("no host in request URL");
  for (const Header& h : req.headers) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    if (!isToken(h.name) || h.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return base::New("invalid header field " + base::Quote(h.name));
    }
  }
  return url;
}

int PortOf(const URL& url) {
  const std::string port = url.port();
  if (!port.empty()) return std::atoi(port.c_str());
  return url.scheme == "https" ? 443 : 80;
}

base::Error TimeLimitError(std::chrono::milliseconds limit) {
  return base::Wrap(base::ErrDeadlineExceeded(), "timed out after " + formatDuration(limit));
}

base::Error TooManyRedirectsError() {
  return base::Make<PersistentError>(base::New("stopped after " + std::to_string(kMaxRedirects) + " redirects"));
}

std::optional<Redirect> FollowRedirect(const URL& from, std::string_view method, int status,
                                       std::string_view location) {
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return std::nullopt;
  location = base::TrimSpace(location);
  if (location.empty()) return std::nullopt;
  base::Result<URL> to = resolveLocation(from, location);
  if (!to.ok() || (to->scheme != "http" && to->scheme != "https") || to->hostname().empty()) return std::nullopt;
  Redirect r{.url = *to, .method = std::string(method)};
  // A PUT becomes GET on 303 but stays PUT on 301; 307 and 308 change nothing.
  if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
    r.method = "GET";
    r.keepsBody = false;
  }
  r.keepsAuthorization = to->scheme == from.scheme && base::EqualFold(to->hostname(), from.hostname()) &&
                         PortOf(*to) == PortOf(from);
  return r;
}

}  // namespace client
