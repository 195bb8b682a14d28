// The small part of URL handling the client needs: splitting an absolute
// http(s) URL or an absolute-path reference into its parts, resolving dot
// segments, writing the text form, and telling loopback hosts apart.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace client {

struct URL {
  std::string scheme;    // lower case; empty for a reference
  std::string userinfo;  // without the "@"
  std::string host;      // as written, with port and IPv6 brackets: "api.example.com:8443", "[::1]:80"
  std::string path;      // in its escaped form
  std::string query;     // without the "?"
  bool hasQuery = false;
  std::string fragment;  // without the "#"

  // The host without port and brackets: "api.example.com", "::1".
  std::string hostname() const;
  // The port as written, "" when none.
  std::string port() const;
  // scheme "://" host path ["?" query]. User information and the fragment
  // are never part of it: neither is sent in a request.
  std::string String() const;
};

// Parses "scheme://authority/path?query#fragment" or a reference that
// starts with "/". Errors name the fault: "invalid port \":x\" after host",
// "invalid URL escape \"%zz\"", "invalid character \" \" in host name",
// "invalid control character in URL", "missing protocol scheme".
base::Result<URL> ParseURL(std::string_view text);

// What an escaped part of a URL stands for: "p%40ss" is "p@ss". A "%"
// without two hex digits after it stays as it is.
std::string PercentDecode(std::string_view s);

// An absolute path with "." and ".." segments resolved.
std::string removeDotSegments(std::string_view path);

// localhost, *.localhost, or a loopback address (127.0.0.0/8, ::1, and
// IPv4 loopback in IPv6-mapped form). host has no port and no brackets.
bool isLoopback(std::string_view host);

}  // namespace client
