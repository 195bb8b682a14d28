/*
 * Decides for each request whether it goes direct or through a proxy. ProxyFor lets loopback hosts
 * go direct, picks the setting by scheme and then tries the noProxy entries in turn, where the
 * first match means direct. Host and entries are lower-cased there, because the matching helpers
 * compare names exactly.
 */
#include "client/proxy.h"

#include "base/text.h"
#include "client/ip.h"
#include "client/url.h"

namespace client {

namespace {

// Emptiness decides, not presence: an upper-case variable set to "" still falls through to the
// lower-case one.
std::string firstSet(const std::function<std::string(std::string_view)>& getenv, std::string_view upper,
                     std::string_view lower) {
  std::string value = getenv(upper);
  return value.empty() ? getenv(lower) : value;
}

// Splits "host:port", "[v6]:port" or a bare name or address into the
// name and the port (-1 when none).
std::pair<std::string_view, int> splitPort(std::string_view entry) {
  // More than one colon without brackets is read as a bare IPv6 address and left whole: "fe80::1"
  // has no port, "[fe80::1]:443" gives "fe80::1" and 443.
  std::string_view name = entry;
  std::string_view port;
  if (!entry.empty() && entry[0] == '[') {
    const size_t close = entry.find(']');
    name = entry.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    if (close != std::string_view::npos && entry.substr(close + 1).starts_with(':')) port = entry.substr(close + 2);
  } else if (const size_t colon = entry.find(':'); colon != std::string_view::npos && entry.rfind(':') == colon) {
    name = entry.substr(0, colon);
    port = entry.substr(colon + 1);
  }
  int number = -1;
  if (!port.empty()) {
    number = 0;
    for (char c : port) {
      // Checking the bound before multiplying keeps number at 655359 or less, so a long run of
      // digits cannot overflow the int.
      if (c < '0' || c > '9' || number > 65535) return {name, -2};  // matches no port
      number = number * 10 + (c - '0');
    }
  }
  return {name, number};
}

bool matchesEntry(std::string_view entry, const std::string& host, const std::optional<IPAddress>& hostIP, int port) {
  if (entry == "*") return true;
  if (hostIP) {
    // Tried on the whole entry, before splitPort could cut an IPv6 range at a colon.
    if (const auto cidr = ParseCIDR(entry)) return hostIP->inNetwork(cidr->first, cidr->second);
  }
  const auto [name, entryPort] = splitPort(entry);
  if (entryPort != -1 && entryPort != port) return false;
  // Returns either way, so an address entry is compared as a parsed address and never reaches the
  // suffix rule for names.
  if (const std::optional<IPAddress> ip = ParseIP(name)) return hostIP && *hostIP == *ip;
  std::string_view domain = name;
  // Two steps: "*.example.com" becomes ".example.com", then "example.com". All three spellings
  // thus match the bare domain as well as its subdomains.
  if (domain.starts_with("*.")) domain.remove_prefix(1);
  if (domain.starts_with(".")) domain.remove_prefix(1);
  if (domain.empty()) return false;
  if (host == domain) return true;
  // The character before the suffix must be a dot: in "api.example.com" index 15 - 11 - 1 = 3 is
  // one, in "notexample.com" index 2 is "t". The size check keeps that index from wrapping around.
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

ProxyConfig ProxyConfig::FromEnvironment(const std::function<std::string(std::string_view)>& getenv) {
  return ProxyConfig{
      .httpProxy = firstSet(getenv, "HTTP_PROXY", "http_proxy"),
      .httpsProxy = firstSet(getenv, "HTTPS_PROXY", "https_proxy"),
      .noProxy = firstSet(getenv, "NO_PROXY", "no_proxy"),
  };
}

std::string ProxyConfig::ProxyFor(std::string_view scheme, std::string_view host, int port) const {
  if (isLoopback(host)) return "";
  // A scheme other than http and https ends up with an empty proxy and goes direct.
  std::string proxy(base::TrimSpace(scheme == "https" ? httpsProxy : scheme == "http" ? httpProxy : ""));
  if (proxy.empty()) return "";
  std::string lowerHost = base::ToLower(host);
  while (lowerHost.ends_with('.')) lowerHost.pop_back();
  const std::optional<IPAddress> hostIP = ParseIP(lowerHost);
  for (const std::string& raw : base::Split(noProxy, ",")) {
    const std::string entry = base::ToLower(base::TrimSpace(raw));
    if (!entry.empty() && matchesEntry(entry, lowerHost, hostIP, port)) return "";
  }
  if (proxy.find("://") == std::string::npos) proxy = "http://" + proxy;
  return proxy;
}

}  // namespace client
