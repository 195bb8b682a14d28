// What every HTTP engine decides alike, whichever library carries the
// bytes: which requests are acceptable, which may be sent twice, how a
// time limit and a circle of redirects read, and where a redirect leads.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "client/http.h"
#include "client/url.h"

namespace client {

// Redirects followed for one request before it fails.
inline constexpr int kMaxRedirects = 10;

// GET, HEAD and OPTIONS: the methods that may go out a second time when a
// kept-alive connection turns out to be gone. Anything else may already
// have been acted on.
bool IsRepeatable(std::string_view method);

// The request's URL, once its method, URL and header fields are fit to
// send; else why not ("invalid header field \"X-A\"").
base::Result<URL> CheckRequest(const Request& req);

// The URL's port, or its scheme's default.
int PortOf(const URL& url);

// The attempt's own limit ran out: "timed out after 1.5s", counted as an
// expired deadline so that callers treat it like one.
base::Error TimeLimitError(std::chrono::milliseconds limit);

// More than kMaxRedirects in a row; another attempt would go the same way.
base::Error TooManyRedirectsError();

// The request a redirect answer leads to.
struct Redirect {
  URL url;
  std::string method;
  // A 303, or a 301 or 302 to a POST, turns the request into a GET
  // without body, as browsers do.
  bool keepsBody = true;
  // Authorization goes only where the original request went: the same
  // scheme, host and port.
  bool keepsAuthorization = true;
};

// Where an answer with this status and Location leads from a request with
// this method to from, or nothing when it is no redirect to follow (not a
// 301, 302, 303, 307 or 308, no Location, or somewhere other than http and
// https).
std::optional<Redirect> FollowRedirect(const URL& from, std::string_view method, int status,
                                       std::string_view location);

}  // namespace client
