// What `ruvelo __complete` fetched, kept for a minute in the user's cache
// directory ($XDG_CACHE_HOME/ruvelo, else ~/.cache/ruvelo), so that pressing
// Tab again answers without a request.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/config/user.h"

namespace cli {

inline constexpr std::chrono::seconds kCompletionCacheAge{60};

// The file of one source of one product on one server; empty when there is
// no cache directory.
std::string completionCacheFile(const config::Getenv& getenv, std::string_view server, std::string_view product,
                                std::string_view source);

// The words of the file when it was written less than maxAge ago.
std::optional<std::vector<std::string>> readFreshWords(const std::string& path, std::chrono::seconds maxAge);

// Replaces the file with the words, a line each; failing to is no error,
// since the cache only saves a request.
void storeWords(const std::string& path, const std::vector<std::string>& words);

}  // namespace cli
