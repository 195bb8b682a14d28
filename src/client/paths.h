// API paths of the endpoints: escaped path segments and sorted queries.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace client {

// The segment escaped so it stays one path segment: letters, digits and
// "-", "_", ".", "~", "$", "&", "+", ":", "=", "@" stay; everything else,
// "/", ";", "," and "?" included, is percent-encoded.
std::string escapeSegment(std::string_view segment);

// "/products/{product}" followed by "/" and each escaped segment.
std::string productPath(std::string_view product, std::initializer_list<std::string_view> segments = {});

// The path followed by "?" and the query, keys sorted and values form
// encoded (blank as "+"); keys with an empty value are dropped, and
// without any key the path stays as it is.
std::string withQuery(std::string path, const std::map<std::string, std::string>& query);

// "true" for a set flag, else "" (so the key is dropped).
inline std::string flag(bool on) { return on ? "true" : ""; }

}  // namespace client
