/*
 * Folds repeated results of one test into a single result and reports the tests that both failed
 * and passed. A first pass links results with equal identifiers by index; a second walks each
 * chain, counts outcomes and has mergeGroup build the combined result. Results are moved out of
 * the input list, which is replaced at the end.
 */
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
  // The last attempt supplies status and duration; its output is set aside so that merged.Output
  // can be built from the first attempt on.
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
    // The header counts against the share: with maxOutput 200 and two outputs each gets 100 bytes,
    // 31 for "--- attempt 1 of 2: failed ---" and its line feed, which leaves 69 for the tail.
    KeepTail(output, share > header.size() ? share - header.size() : 0);
    merged.Output += header;
    merged.Output += output;
  }
  // A place helps only when the attempt that failed last gives one.
  for (size_t k = n; merged.Where == 0 && k-- > 1;) {
    const Result& a = results[attempts[k - 1]];
    if (a.Status == kFailed) merged.Where = a.Where;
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
  // Each test's attempts are linked from its first result on: next holds
  // the following attempt of the same test, and last the latest one of
  // each first result.
  std::unordered_map<std::string_view, size_t> first;
  first.reserve(results.size());
  std::vector<size_t> next, last;
  for (size_t i = 0; i < results.size(); ++i) {
    const auto [it, added] = first.try_emplace(results[i].Identifier, i);
    if (added) continue;
    if (next.empty()) {
      next.assign(results.size(), kNone);
      last.assign(results.size(), kNone);
    }
    const size_t head = it->second;
    // For results 0, 2 and 5 of one test, next[0] becomes 2, then next[2] becomes 5, and last[0]
    // ends at 5.
    next[last[head] == kNone ? head : last[head]] = i;
    last[head] = i;
  }
  if (next.empty()) return {};
  // The keys are views of the identifiers in results, so the map is emptied before those strings
  // are moved.
  first = {};

  std::vector<Flaky> flaky;
  std::vector<Result> merged;
  std::vector<bool> repeat(results.size(), false);
  std::vector<size_t> attempts;
  for (size_t i = 0; i < results.size(); ++i) {
    // A repeat's own entry in last is kNone too, so without this check it would be pushed again as
    // a single result.
    if (repeat[i]) continue;
    if (last[i] == kNone) {
      merged.push_back(std::move(results[i]));
      continue;
    }
    attempts.clear();
    int64_t failed = 0, passed = 0;
    for (size_t a = i; a != kNone; a = next[a]) {
      attempts.push_back(a);
      repeat[a] = true;
      failed += results[a].Status == kFailed ? 1 : 0;
      passed += results[a].Status == kPassed ? 1 : 0;
    }
    merged.push_back(mergeGroup(results, attempts, maxOutput));
    // A skipped attempt adds to the number of attempts but to neither side of a disagreement.
    if (failed > 0 && passed > 0) {
      flaky.push_back({merged.back().Identifier, failed, static_cast<int64_t>(attempts.size())});
    }
  }
  results = std::move(merged);
  return flaky;
}

}  // namespace report
