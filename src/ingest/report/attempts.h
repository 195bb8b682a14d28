// Tests that ran more than once in one run: by `go test -count`, a rerun
// tool's second report, or a runner's rerun elements. Each is sent once,
// with its last outcome, and every attempt's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ingest/report/report.h"

namespace report {

// A test whose attempts disagreed: some failed, some passed.
struct Flaky {
  std::string Identifier;
  int64_t Failed = 0;  // attempts that failed
  int64_t Attempts = 0;

  friend bool operator==(const Flaky&, const Flaky&) = default;
};

// Merges the results that share an identifier into the place of the first
// one: the status, duration and place (Where) of the last attempt, and the
// output of every attempt that has some, each after a line
// "--- attempt <i> of <n>: <status> ---", all of it within maxOutput bytes
// (each attempt keeps an equal share, its tail). Results of one attempt
// are left as they are. Returns the flaky tests in the order of the run.
std::vector<Flaky> MergeAttempts(std::vector<Result>& results, size_t maxOutput);

// Keeps the last max bytes of the text, starting on a character boundary,
// so up to three bytes fewer.
void KeepTail(std::string& text, size_t max);

}  // namespace report
