/*
 * Builds request paths by escaping text byte by byte. Segments and query text share one set of
 * unreserved characters but differ beyond it: a segment keeps a few more and writes a blank as
 * "%20", while query text writes it as "+".
 */
#include "client/paths.h"

namespace client {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// High half first: "/" is 0x2F, so digits 2 and 15 give "%2F". The byte has to be unsigned, since
// a negative char would index before kHex.
void percent(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

std::string formEscape(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      percent(out, c);
    }
  }
  return out;
}

}  // namespace

std::string escapeSegment(std::string_view segment) {
  std::string out;
  for (unsigned char c : segment) {
    if (unreserved(c) || c == '$' || c == '&' || c == '+' || c == ':' || c == '=' || c == '@') {
      out += static_cast<char>(c);
    } else {
      percent(out, c);
    }
  }
  return out;
}

std::string productPath(std::string_view product, std::initializer_list<std::string_view> segments) {
  std::string path = "/products/" + escapeSegment(product);
  for (std::string_view s : segments) path += "/" + escapeSegment(s);
  return path;
}

std::string withQuery(std::string path, const std::map<std::string, std::string>& query) {
  std::string encoded;
  // std::map iterates in key order, which is what sorts the query.
  for (const auto& [key, value] : query) {
    // Skipped before the separator is added, so a dropped key leaves no stray "&".
    if (value.empty()) continue;
    encoded += encoded.empty() ? "" : "&";
    encoded += formEscape(key) + "=" + formEscape(value);
  }
  if (!encoded.empty()) path += "?" + encoded;
  return path;
}

}  // namespace client
