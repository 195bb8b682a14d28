/*
 * Stores patterns as split segments and compares them one by one with a request's segments; the
 * first route that fits both path and method wins. The result has three forms: a handler with its
 * parameters, no handler but a list of allowed methods, or neither when the path is unknown.
 */
#include "mock/router.h"

namespace mock {

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> out;
  // Only the leading slash is dropped: "/" gives no segments, but "/a/" gives "a" and an empty
  // one.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return out;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    out.emplace_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

void Router::Add(std::string_view method, std::string_view pattern, Handler handler) {
  routes_.push_back({std::string(method), SplitPath(pattern), handler});
}

Router::Match Router::Find(std::string_view method, const std::vector<std::string>& segments) const {
  if (method == "HEAD") method = "GET";
  Match match;
  for (const Route& route : routes_) {
    if (route.segments.size() != segments.size()) continue;
    std::vector<std::string> params;
    bool fits = true;
    for (size_t i = 0; i < segments.size() && fits; ++i) {
      if (route.segments[i] == "{}") {
        fits = !segments[i].empty();
        params.push_back(segments[i]);
      } else {
        fits = route.segments[i] == segments[i];
      }
    }
    if (!fits) continue;
    if (route.method == method) {
      match.handler = route.handler;
      match.params = std::move(params);
      // Methods gathered from earlier routes with this path no longer matter once a handler is
      // found.
      match.allowed.clear();
      return match;
    }
    match.allowed.push_back(route.method);
  }
  return match;
}

}  // namespace mock
