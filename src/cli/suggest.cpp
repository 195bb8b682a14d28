#include "cli/suggest.h"

#include <algorithm>

#include "base/text.h"

namespace cli {
namespace {

constexpr size_t kMaxEdits = 2;

// Edits between a and b, neighbours swapped counting as one (the optimal
// string alignment distance), over bytes: the names are ASCII.
size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> Suggest(std::string_view typed, const std::vector<std::string>& names) {
  if (typed.empty()) return std::nullopt;
  const std::string* prefixed = nullptr;
  size_t prefixes = 0;
  for (const std::string& name : names) {
    if (name.size() > typed.size() && name.compare(0, typed.size(), typed) == 0) {
      prefixed = &name;
      ++prefixes;
    }
  }
  if (prefixes == 1) return *prefixed;

  // Two edits turn a word of two letters into any other: the limit shrinks
  // with the word, so that "ab" suggests nothing rather than anything.
  const size_t limit = std::min(kMaxEdits, (typed.size() - 1) / 2);
  const std::string* best = nullptr;
  size_t bestDistance = limit + 1;
  for (const std::string& name : names) {
    const size_t distance = editDistance(typed, name);
    if (distance < bestDistance) {
      best = &name;
      bestDistance = distance;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::string DidYouMean(std::string_view name) { return "ruvelo: did you mean " + base::Quote(name) + "?\n"; }

}  // namespace cli
