// Which proxy a request goes through, from the variables that other
// command-line clients honour: HTTPS_PROXY or https_proxy for https URLs,
// HTTP_PROXY or http_proxy for http URLs (the upper-case name wins), and
// NO_PROXY or no_proxy for the hosts that go direct. A loopback host never
// goes through a proxy.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace client {

struct ProxyConfig {
  std::string httpProxy;
  std::string httpsProxy;
  // Comma-separated entries: "*" (everything), a host name ("example.com"
  // also matches its subdomains, as does ".example.com"), an IP address or
  // a CIDR range, each optionally with ":port" to match that port only.
  std::string noProxy;

  // An unset variable reads as empty.
  static ProxyConfig FromEnvironment(const std::function<std::string(std::string_view)>& getenv);

  // The proxy URL for a request URL with this scheme, host (IPv6 without
  // brackets) and port, or "" to go direct. A proxy given without scheme
  // is an http:// proxy.
  std::string ProxyFor(std::string_view scheme, std::string_view host, int port) const;
};

}  // namespace client
