#include "ingest/report/attempts.h"

#include <string_view>
#include <unordered_map>

namespace report {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string attemptHeader(size_t i, size_t n, std::string_view status) {
  return "--- attempt " + std::to_string(i) + " of " + std::to_string(n) + ": " + std::string(status) + " ---\n";
}

// The attempts of one test, first to last, merged into the first.
Result mergeGroup(std::vector<Result>& results, const std::vector<size_t>& attempts, size_t maxOutput) {
  const size_t n = attempts.size();
  size_t withOutput = 0;
  for (size_t i : attempts) withOutput += results[i].Output.empty() ? 0 : 1;
  Result merged = std::move(results[attempts.back()]);
  std::string lastOutput = std::move(merged.Output);
  merged.Output.clear();
  const size_t share = withOutput == 0 ? 0 : maxOutput / withOutput;
  for (size_t k = 0; k < n; ++k) {
    Result& a = k + 1 == n ? merged : results[attempts[k]];
    std::string& output = k + 1 == n ? lastOutput : a.Output;
    if (output.empty()) continue;
    const std::string header = attemptHeader(k + 1, n, a.Status);
    if (!output.ends_with('\n')) output += '\n';
    KeepTail(output, share > header.size() ? share - header.size() : 0);
    merged.Output += header;
    merged.Output += output;
  }
  // A location helps only when the attempt that failed last gives one.
  for (size_t k = n; merged.File.empty() && k-- > 1;) {
    const Result& a = results[attempts[k - 1]];
    if (a.Status == kFailed && !a.File.empty()) {
      merged.File = a.File;
      merged.Line = a.Line;
    }
  }
  return merged;
}

}  // namespace

void KeepTail(std::string& text, size_t max) {
  if (text.size() <= max) return;
  size_t start = text.size() - max;
  while (start < text.size() && isContinuationByte(text[start])) ++start;
  text.erase(0, start);
}

std::vector<Flaky> MergeAttempts(std::vector<Result>& results, size_t maxOutput) {
  std::unordered_map<std::string_view, size_t> group;  // identifier to its group
  std::vector<std::vector<size_t>> groups;
  std::vector<size_t> groupOf(results.size(), kNone);
  bool repeated = false;
  group.reserve(results.size());
  for (size_t i = 0; i < results.size(); ++i) {
    const auto [it, added] = group.try_emplace(results[i].Identifier, groups.size());
    if (added) {
      groups.push_back({i});
    } else {
      groups[it->second].push_back(i);
      repeated = true;
    }
    groupOf[i] = it->second;
  }
  if (!repeated) return {};

  std::vector<Flaky> flaky;
  std::vector<Result> merged;
  merged.reserve(groups.size());
  for (size_t i = 0; i < results.size(); ++i) {
    const std::vector<size_t>& attempts = groups[groupOf[i]];
    if (attempts.front() != i) continue;
    if (attempts.size() == 1) {
      merged.push_back(std::move(results[i]));
      continue;
    }
    int64_t failed = 0, passed = 0;
    for (size_t a : attempts) {
      failed += results[a].Status == kFailed ? 1 : 0;
      passed += results[a].Status == kPassed ? 1 : 0;
    }
    merged.push_back(mergeGroup(results, attempts, maxOutput));
    if (failed > 0 && passed > 0) {
      flaky.push_back({merged.back().Identifier, failed, static_cast<int64_t>(attempts.size())});
    }
  }
  results = std::move(merged);
  return flaky;
}

}  // namespace report
