/*
 * Splits a URL from the outside in and gives its parts back as host name, port and request text.
 * ParseURL cuts off fragment, query and scheme, hands the authority to checkHost and the path to
 * checkEscapes, and returns the first fault it meets. hostname() and port() take the host apart
 * again without checking it, so they count on the form checkHost accepts. Parsed parts keep their
 * escapes; String() adds those a request line needs, and PercentDecode is a separate step for the
 * caller.
 */
#include "client/url.h"

#include <vector>

#include "base/text.h"
#include "client/ip.h"

namespace client {

namespace {

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

base::Error checkEscapes(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    // The length test comes first, so the two digits are not read past the end: "a%2" fails here.
    if (i + 2 >= s.size() || base::HexDigit(s[i + 1]) < 0 || base::HexDigit(s[i + 2]) < 0) {
      return base::New("invalid URL escape " + base::Quote(s.substr(i, 3)));
    }
  }
  return base::Error();
}

// Host names and addresses: letters, digits, the unreserved and sub-delim
// marks, escapes, and bytes of non-ASCII (international) names.
base::Error checkHostName(std::string_view name) {
  static constexpr std::string_view allowed = "-._~!$&'()*+,;=%";
  for (char c : name) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as
    // negative and be refused.
    if (isAlnum(c) || static_cast<unsigned char>(c) >= 0x80 || allowed.find(c) != std::string_view::npos) continue;
    return base::New("invalid character " + base::Quote(std::string(1, c)) + " in host name");
  }
  return checkEscapes(name);
}

// Takes the authority without user information. port keeps its leading colon, so that messages can
// quote it; a colon with no digits after it passes.
base::Error checkHost(std::string_view host) {
  std::string_view name = host;
  std::string_view port;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return base::New("missing ']' in host");
    port = host.substr(close + 1);
    if (!port.empty() && port[0] != ':') return base::New("invalid port " + base::Quote(port) + " after host");
    // close is also the length inside the brackets plus one: in "[::1]" it is 4, so three
    // characters are taken.
    if (!ParseIP(host.substr(1, close - 1))) return base::New("invalid IPv6 address " + base::Quote(host.substr(0, close + 1)));
  } else {
    // The last colon starts the port. An IPv6 address without brackets leaves a colon in name,
    // which checkHostName refuses.
    if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) {
      name = host.substr(0, colon);
      port = host.substr(colon);
    }
    if (base::Error e = checkHostName(name)) return e;
  }
  if (!port.empty() && !isDigits(port.substr(1))) return base::New("invalid port " + base::Quote(port) + " after host");
  return base::Error();
}

bool validScheme(std::string_view s) {
  if (s.empty() || !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) return false;
  for (char c : s) {
    if (!isAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Percent-encodes the bytes a request line cannot carry as they are
// (blanks, non-ASCII, and marks such as quotes and braces); escapes
// already present stay.
std::string escapeForRequest(std::string_view s, std::string_view alsoAllowed) {
  // "%" is in the list so that an escape already present is not escaped twice; "?" is not, so the
  // query has to ask for it through alsoAllowed.
  static constexpr std::string_view allowed = "-._~!$&'()*+,;=:@/%[]";
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (isAlnum(c) || allowed.find(c) != std::string_view::npos || alsoAllowed.find(c) != std::string_view::npos) {
      out += c;
      continue;
    }
    // Unsigned, so that the shift gives an index from 0 to 15: 0xC3 becomes hex[12] and hex[3],
    // "%C3".
    const auto b = static_cast<unsigned char>(c);
    out += '%';
    out += hex[b >> 4];
    out += hex[b & 0xf];
  }
  return out;
}

}  // namespace

base::Result<URL> ParseURL(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return base::New("invalid control character in URL");
  }
  URL u;
  std::string_view rest = text;
  // The fragment goes first, since a "?" after the "#" belongs to it and must not start a query.
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    u.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (const size_t question = rest.find('?'); question != std::string_view::npos) {
    u.query = rest.substr(question + 1);
    u.hasQuery = true;
    rest = rest.substr(0, question);
  }
  // Text that starts with "/" is a reference and skips the scheme, which leaves u.scheme empty;
  // empty text is refused below for want of a colon.
  if (rest.empty() || rest[0] != '/') {
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos || !validScheme(rest.substr(0, colon))) {
      return base::New("missing protocol scheme");
    }
    u.scheme = base::ToLower(rest.substr(0, colon));
    rest = rest.substr(colon + 1);
  }
  if (!u.scheme.empty() && rest.substr(0, 2) == "//") {
    rest = rest.substr(2);
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // The authority already ends at the first slash, so an "@" in the path is not seen here. The
    // last "@" splits, so a password may hold one.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
      u.userinfo = authority.substr(0, at);
      authority = authority.substr(at + 1);
    }
    if (base::Error e = checkHost(authority)) return e;
    u.host = authority;
  }
  if (base::Error e = checkEscapes(rest)) return e;
  u.path = rest;
  return u;
}

std::string URL::hostname() const {
  std::string_view h = host;
  // Without a colon rfind gives npos, and substr then takes the whole host.
  if (!h.empty() && h[0] == '[') return std::string(h.substr(1, h.find(']') - 1));
  return std::string(h.substr(0, h.rfind(':')));
}

std::string URL::port() const {
  const size_t colon = host.rfind(':');
  const size_t close = host.rfind(']');
  // A colon before the "]" is part of the IPv6 address: "[::1]" has no port, "[::1]:80" has "80".
  if (colon == std::string::npos || (close != std::string::npos && colon < close)) return "";
  return host.substr(colon + 1);
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A "%" that fails this test is copied alone, and the characters after it are looked at in
    // their turn.
    if (s[i] == '%' && i + 2 < s.size() && base::HexDigit(s[i + 1]) >= 0 && base::HexDigit(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(base::HexDigit(s[i + 1]) * 16 + base::HexDigit(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string URL::String() const {
  std::string out = scheme + "://" + host + escapeForRequest(path, "");
  if (hasQuery) out += "?" + escapeForRequest(query, "?");
  return out;
}

// Walks the segments with out as a stack. Empty segments are kept, so "/a//b" stays as it is, and
// a path without a leading slash comes back unchanged.
std::string removeDotSegments(std::string_view path) {
  if (path.empty() || path[0] != '/') return std::string(path);
  const std::vector<std::string> segments = base::Split(path.substr(1), "/");
  std::vector<std::string> out;
  for (size_t i = 0; i < segments.size(); ++i) {
    const bool last = i + 1 == segments.size();
    const std::string& s = segments[i];
    if (s == "." || s == "..") {
      // A ".." at the root has nothing to remove and is dropped, so the result cannot climb above
      // "/".
      if (s == ".." && !out.empty()) out.pop_back();
      // A final dot segment names a directory; the empty segment keeps its closing slash:
      // "/a/b/.." leaves a and "", joined to "/a/".
      if (last) out.emplace_back();
      continue;
    }
    out.push_back(s);
  }
  return "/" + base::Join(out, "/");
}

bool isLoopback(std::string_view host) {
  if (base::EqualFold(host, "localhost")) return true;
  constexpr std::string_view suffix = ".localhost";
  // The suffix includes its dot, so "mylocalhost" does not match. The size test keeps the
  // subtraction from wrapping around on a shorter host.
  if (host.size() >= suffix.size() && base::EqualFold(host.substr(host.size() - suffix.size()), suffix)) return true;
  const std::optional<IPAddress> ip = ParseIP(host);
  return ip && ip->isLoopback();
}

}  // namespace client
