/*
 * Covers reading the settings, choosing by scheme and going direct. The settings come from a map
 * or are written in place, so the environment of the test process has no influence on the results.
 */
#include "client/proxy.h"

#include <gtest/gtest.h>

#include <map>

namespace client {
namespace {

TEST(Proxy, ReadsTheVariablesUpperCaseFirst) {
  // std::less<> lets find() take the string_view as it is; with the default comparison it would
  // need a std::string.
  const std::map<std::string, std::string, std::less<>> env = {
      {"HTTPS_PROXY", "upper:3128"}, {"https_proxy", "lower:3128"}, {"http_proxy", "plain:8080"},
      {"no_proxy", "internal.test"}};
  const ProxyConfig c = ProxyConfig::FromEnvironment([&](std::string_view name) {
    const auto it = env.find(name);
    // Stands in for an unset variable, which has to read as empty.
    return it == env.end() ? std::string() : it->second;
  });
  // Both spellings are in the map, so this shows which one wins; the http proxy is there in lower
  // case alone and shows the fallback.
  EXPECT_EQ(c.httpsProxy, "upper:3128");
  EXPECT_EQ(c.httpProxy, "plain:8080");
  EXPECT_EQ(c.noProxy, "internal.test");
}

TEST(Proxy, ChoosesByScheme) {
  const ProxyConfig c{.httpProxy = "http-proxy:8080", .httpsProxy = "https://secure-proxy:3128"};
  EXPECT_EQ(c.ProxyFor("http", "api.example.com", 80), "http://http-proxy:8080");
  EXPECT_EQ(c.ProxyFor("https", "api.example.com", 443), "https://secure-proxy:3128");
  // One scheme does not borrow the other's proxy: with just httpProxy set, an https request goes
  // direct.
  EXPECT_EQ(ProxyConfig{.httpProxy = "p:1"}.ProxyFor("https", "api.example.com", 443), "");
}

TEST(Proxy, LoopbackAndNoProxyEntriesGoDirect) {
  struct Case {
    std::string noProxy;
    std::string host;
    int port;
    bool direct;
  };
  // "notexample.com" guards the dot before the suffix, and the entry with blanks and mixed case
  // guards the trimming and lower-casing on both sides.
  const std::vector<Case> cases = {
      {"", "localhost", 443, true},
      {"", "app.localhost", 443, true},
      {"", "127.0.0.2", 443, true},
      {"", "::1", 443, true},
      {"", "api.example.com", 443, false},
      {"*", "api.example.com", 443, true},
      {"example.com", "example.com", 443, true},
      {"example.com", "api.example.com", 443, true},
      {"example.com", "notexample.com", 443, false},
      {".example.com", "api.example.com", 443, true},
      {"*.example.com", "api.example.com", 443, true},
      {" other.test , EXAMPLE.com ", "Api.Example.Com", 443, true},
      {"example.com:8443", "example.com", 8443, true},
      {"example.com:8443", "example.com", 443, false},
      {"10.0.0.0/8", "10.1.2.3", 443, true},
      {"10.0.0.0/8", "192.168.1.1", 443, false},
      {"192.168.1.1", "192.168.1.1", 443, true},
      {"[fe80::1]:443", "fe80::1", 443, true},
      {"fe80::1", "fe80::2", 443, false},
  };
  for (const Case& c : cases) {
    // The https proxy is set for each case, so an empty result can come only from the loopback
    // rule or a noProxy match.
    const ProxyConfig config{.httpsProxy = "proxy:3128", .noProxy = c.noProxy};
    // The entry and host are printed because all cases fail on this same line.
    EXPECT_EQ(config.ProxyFor("https", c.host, c.port).empty(), c.direct) << c.noProxy << " / " << c.host;
  }
}

}  // namespace
}  // namespace client
