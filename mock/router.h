// Maps a method and the decoded segments of an API path to an endpoint.
// Patterns are written like "/products/{}/requirements/{}/children": each
// "{}" matches one non-empty segment and becomes a parameter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mock/call.h"

namespace mock {

class Router {
 public:
  void Add(std::string_view method, std::string_view pattern, Handler handler);

  struct Match {
    Handler handler = nullptr;
    std::vector<std::string> params;
    std::vector<std::string> allowed;  // methods of a path that exists but not for this method
  };
  // HEAD finds the GET endpoint.
  Match Find(std::string_view method, const std::vector<std::string>& segments) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Handler handler;
  };
  std::vector<Route> routes_;
};

// The segments of a path ("/a/b" gives a and b); empty segments are kept.
std::vector<std::string> SplitPath(std::string_view path);

}  // namespace mock
