/*
 * Keeps completion words in one text file per server, product and source. completionCacheFile
 * picks the path, readFreshWords answers from it while it is young enough, and storeWords writes
 * it anew. Failures become an empty path, no value or a silent return.
 */
#include "cli/completion_cache.h"

#include <filesystem>

#include "base/fs.h"
#include "base/sha256.h"
#include "base/text.h"
#include "base/user_dirs.h"

namespace cli {

std::string completionCacheFile(const config::Getenv& getenv, std::string_view server, std::string_view product,
                                std::string_view source) {
  const base::Result<std::string> dir = base::UserCacheDir(getenv);
  if (!dir.ok()) return "";
  // The key holds a URL: hashed, it makes a plain file name.
  const std::string key = base::SHA256Hex(std::string(server) + "\n" + std::string(product) + "\n" + std::string(source));
  return base::JoinPath(base::JoinPath(*dir, "ruvelo"), "complete-" + key.substr(0, 32) + ".txt");
}

std::optional<std::vector<std::string>> readFreshWords(const std::string& path, std::chrono::seconds maxAge) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  const auto age = std::filesystem::file_time_type::clock::now() - written;
  // A negative age means the file's time lies in the future, after a clock change for instance; it
  // counts as stale. With a maxAge of 60 seconds, 59 is fresh and 60 is not.
  if (age < std::chrono::seconds(0) || age >= maxAge) return std::nullopt;
  base::Result<std::string> text = base::ReadFile(path);
  if (!text.ok()) return std::nullopt;
  std::vector<std::string> words;
  for (std::string& line : base::Split(*text, "\n")) {
    // The last newline yields an empty piece, skipped here. An empty file gives an empty list, not
    // nullopt.
    if (!line.empty()) words.push_back(std::move(line));
  }
  return words;
}

void storeWords(const std::string& path, const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += w + "\n";
  if (base::MkdirAll(base::DirName(path), 0700)) return;
  (void)base::WriteFileAtomic(path, text, 0600, ".complete-");
}

}  // namespace cli
