/*
 * Checks URL parsing, the text written for a request, percent-decoding, dot segments and loopback
 * detection. Most tests run a table of inputs and print the input with a failure, so that the
 * failing row can be told.
 */
#include "client/url.h"

#include <gtest/gtest.h>

namespace client {
namespace {

TEST(URL, SplitsAbsoluteURLs) {
  // The scheme is lowered while the host keeps its case; String() then leaves out "me:pw@" and
  // "#top".
  base::Result<URL> u = ParseURL("HTTPS://me:pw@Api.Example.com:8443/base/x?q=1#top");
  ASSERT_TRUE(u.ok()) << u.error().Message();
  EXPECT_EQ(u->scheme, "https");
  EXPECT_EQ(u->userinfo, "me:pw");
  EXPECT_EQ(u->host, "Api.Example.com:8443");
  EXPECT_EQ(u->hostname(), "Api.Example.com");
  EXPECT_EQ(u->port(), "8443");
  EXPECT_EQ(u->path, "/base/x");
  EXPECT_EQ(u->query, "q=1");
  EXPECT_EQ(u->fragment, "top");
  EXPECT_EQ(u->String(), "https://Api.Example.com:8443/base/x?q=1");

  u = ParseURL("http://[::1]:8080");
  ASSERT_TRUE(u.ok()) << u.error().Message();
  EXPECT_EQ(u->hostname(), "::1");
  EXPECT_EQ(u->port(), "8080");
  EXPECT_EQ(u->path, "");
  // The last colon here lies inside the brackets and must not be taken for the start of a port.
  EXPECT_EQ(ParseURL("http://[::1]")->port(), "");
}

TEST(URL, NamesWhatIsWrong) {
  // Messages are compared whole, as callers may show them. A bad escape is quoted with at most
  // three characters, so "%zzb" is reported as "%zz" and a cut-off one as "%2".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://host:abc", "invalid port \":abc\" after host"},
      {"http://[::1", "missing ']' in host"},
      {"http://[::1]x", "invalid port \"x\" after host"},
      {"http://[zz]", "invalid IPv6 address \"[zz]\""},
      {"http://exa mple.com", "invalid character \" \" in host name"},
      {"http://host/a%zzb", "invalid URL escape \"%zz\""},
      {"http://host/a%2", "invalid URL escape \"%2\""},
      {"http://host/\x01", "invalid control character in URL"},
      {"1http://host", "missing protocol scheme"},
      {"://host", "missing protocol scheme"},
  };
  for (const auto& [text, want] : cases) {
    base::Result<URL> u = ParseURL(text);
    // Has to end the test on failure, since the next line reads an error that a parsed URL does
    // not have.
    ASSERT_FALSE(u.ok()) << text;
    EXPECT_EQ(u.error().Message(), want) << text;
  }
}

TEST(URL, EscapesWhatARequestLineCannotCarry) {
  // Mixes "é" already escaped with the raw letter: the first must stay single-escaped, the second
  // becomes its two UTF-8 bytes.
  base::Result<URL> u = ParseURL("http://h/a b/%C3%A9/é?x=a b&y=\"");
  ASSERT_TRUE(u.ok()) << u.error().Message();
  EXPECT_EQ(u->String(), "http://h/a%20b/%C3%A9/%C3%A9?x=a%20b&y=%22");
}

TEST(URL, DecodesEscapes) {
  // Hex digits count in either case; incomplete or invalid escapes come back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"p%40ss", "p@ss"}, {"%C3%a9", "\xc3\xa9"}, {"a%2", "a%2"}, {"%zz%", "%zz%"}, {"100%", "100%"}, {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(PercentDecode(in), want) << in;
}

TEST(URL, RemovesDotSegments) {
  // "/a/b/.." and "/a/b/." must end in a slash, and "/../.." must stop at the root.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/b/../c", "/a/c"}, {"/a/./b", "/a/b"}, {"/a/b/..", "/a/"}, {"/a/b/.", "/a/b/"},
      {"/../..", "/"},       {"/a//b", "/a//b"}, {"/", "/"},         {"/api/v1/", "/api/v1/"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(removeDotSegments(in), want) << in;
}

TEST(URL, TellsLoopbackHosts) {
  for (const char* host : {"localhost", "LocalHost", "app.localhost", "a.b.LOCALHOST", "127.0.0.1", "127.0.0.2",
                           "127.255.255.254", "::1", "::ffff:127.0.0.1"}) {
    EXPECT_TRUE(isLoopback(host)) << host;
  }
  for (const char* host : {"localhost.example.com", "mylocalhost", "10.0.0.1", "192.168.1.20", "128.0.0.1", "::2",
                           "example.com", ""}) {
    EXPECT_FALSE(isLoopback(host)) << host;
  }
}

}  // namespace
}  // namespace client
