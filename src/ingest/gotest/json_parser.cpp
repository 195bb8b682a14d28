/*
 * Turns a test2json stream into a report, one line at a time. ParseJSON trims and decodes a line
 * and hands the event to jsonParser, which gathers output per test and per build until a finishing
 * event makes a result or a package error of it. An event's texts are views valid only until the
 * next decode, so whatever must last is copied into the maps, sets and report. Order matters: a
 * package's own "fail" event adds an error only when no result or error of that package came
 * before it.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "ingest/gotest/event.h"
#include "ingest/gotest/gotest.h"
#include "ingest/report/lines.h"
#include "base/text.h"

namespace gotest {

// Skipping spaces lets the indented line of a subtest, "    --- FAIL: TestDiv/by_zero", count as a
// frame. Empty or all-space text does not.
bool isFrame(std::string_view text) {
  static constexpr std::string_view kPrefixes[] = {"=== RUN",   "=== PAUSE", "=== CONT", "=== NAME",
                                                   "--- PASS:", "--- FAIL:", "--- SKIP:"};
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  for (std::string_view prefix : kPrefixes) {
    if (text.starts_with(prefix)) return true;
  }
  return false;
}

// Being well-formed is not enough: {} decodes, but its empty Action matches nothing in the list.
bool IsEvent(std::string_view line) {
  static constexpr std::string_view kActions[] = {"start", "run",  "pause", "cont",         "pass",      "fail",
                                                  "skip",  "output", "bench", "build-output", "build-fail"};
  line = base::TrimSpace(line);
  if (!line.starts_with('{')) return false;
  // The event's texts may live in the decoder, which must outlast them.
  eventDecoder decoder;
  event ev;
  if (!decoder.Decode(line, &ev)) return false;
  return std::find(std::begin(kActions), std::end(kActions), ev.Action) != std::end(kActions);
}

namespace {

// The package of the line "FAIL\t<pkg> [build failed]", which Go before 1.24
// writes as plain text among the events; empty for any other line.
std::string_view buildFailedPackage(std::string_view line) {
  constexpr std::string_view kVerb = "FAIL\t";
  constexpr std::string_view kMark = " [build failed]";
  if (!line.starts_with(kVerb) || !line.ends_with(kMark)) return {};
  // The verb ends in a tab that the mark lacks, so the two cannot overlap and the length cannot
  // wrap. "FAIL\texample.com/calc [build failed]" has 36 characters, which leaves 36 - 5 - 15 = 16
  // from position 5.
  const std::string_view pkg = line.substr(kVerb.size(), line.size() - kVerb.size() - kMark.size());
  if (pkg.empty() || pkg.find_first_of(" \t") != std::string_view::npos) return {};
  return pkg;
}

// With is_transparent here and std::equal_to<> in the containers, lookups take a string_view
// without building a std::string.
struct textHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class V>
using textMap = std::unordered_map<std::string, V, textHash, std::equal_to<>>;
using textSet = std::unordered_set<std::string, textHash, std::equal_to<>>;

// Empty for an action that does not finish a test.
std::string_view statusOfAction(std::string_view action) {
  if (action == "pass") return report::kPassed;
  if (action == "fail") return report::kFailed;
  if (action == "skip") return report::kSkipped;
  return {};
}

class jsonParser {
 public:
  explicit jsonParser(bool qualify) : qualify_(qualify) {}

  void add(const event& ev) {
    if (ev.Action == "build-fail") return;  // the package's own "fail" event reports it
    // Kept by import path because the package's later "fail" event names the build in FailedBuild.
    // The messages may come in many events, so they are appended.
    if (ev.Action == "build-output") {
      buildOutput_[std::string(ev.ImportPath)] += ev.Output;
    } else if (!ev.Test.empty()) {
      testEvent(ev);
    } else if (ev.Action == "fail" && !packagesWithResults_.contains(ev.Package) &&
               !packagesWithErrors_.contains(ev.Package)) {
      packageFailed(ev);
    }
  }

  // A package reported as not compiling by a text line; the package gets
  // one error however many times its failure is told.
  void buildFailed(std::string_view pkg) {
    // The insertion also silences a later "fail" event of the package in add.
    if (!packagesWithErrors_.emplace(pkg).second) return;
    report_.Errors.push_back(std::string(pkg) + ": build failed");
  }

  // Moves the report out, so it must be the last call.
  report::Report take() { return std::move(report_); }

 private:
  bool qualify_;
  report::Report report_;
  textMap<std::string> outputs_;  // by key(Package, Test)
  textSet packagesWithResults_;
  textSet packagesWithErrors_;
  textMap<std::string> buildOutput_;  // by import path
  std::string key_;

  // One text for the pair (package, test); the length prefix keeps pairs
  // apart whatever bytes the names hold.
  const std::string& key(const event& ev) {
    // ("a", "bc") and ("ab", "c") both join to "abc", but their prefixes hold 1 and 2. The result
    // refers to key_, which the next call overwrites.
    const size_t size = ev.Package.size();
    key_.assign(reinterpret_cast<const char*>(&size), sizeof size);
    key_.append(ev.Package).append(ev.Test);
    return key_;
  }

  void testEvent(const event& ev) {
    if (ev.Action == "output") {
      // Either sign is enough, so frames are also dropped when the stream gives no OutputType.
      if (ev.OutputType == "frame" || isFrame(ev.Output)) return;
      outputs_[key(ev)] += ev.Output;
      return;
    }
    const std::string_view status = statusOfAction(ev.Action);
    if (status.empty()) return;  // run, pause, cont and the like
    // Looking first avoids building a string for a package already in the set.
    if (!packagesWithResults_.contains(ev.Package)) packagesWithResults_.emplace(ev.Package);
    // Each finishing event adds a result, so a test run twice is listed twice. The reference holds
    // because nothing else is appended to Results before the method returns.
    report::Result& r = report_.Results.emplace_back();
    if (qualify_ && !ev.Package.empty()) {
      r.Identifier.reserve(ev.Package.size() + 1 + ev.Test.size());
      r.Identifier.append(ev.Package).append(".");
    }
    r.Identifier.append(ev.Test);
    r.Status = status;
    r.DurationMS = report::DurationMS(ev.Elapsed);
    // The output of a finished test is no longer needed unless it failed.
    if (auto it = outputs_.find(key(ev)); it != outputs_.end()) {
      if (status == report::kFailed) r.Output = std::move(it->second);
      // Without the erase, a second run of the same test would start with the output of the first.
      outputs_.erase(it);
    }
  }

  void packageFailed(const event& ev) {
    // Recorded first, so that neither another "fail" event nor a build-failed text line adds a
    // second error.
    packagesWithErrors_.emplace(ev.Package);
    std::string text(ev.Package);
    if (ev.FailedBuild.empty()) {
      report_.Errors.push_back(text + ": failed outside any test");
      return;
    }
    text += ": build failed";
    if (auto it = buildOutput_.find(ev.FailedBuild); it != buildOutput_.end()) {
      std::string_view output = it->second;
      while (!output.empty() && output.back() == '\n') output.remove_suffix(1);
      // Build output of newlines alone leaves the error at its single line.
      if (!output.empty()) text.append("\n").append(output);
    }
    report_.Errors.push_back(std::move(text));
  }
};

}  // namespace

// A read error is returned at once, and the results gathered so far are dropped with the parser.
base::Result<report::Report> ParseJSON(base::Reader& in, bool qualify) {
  report::lineReader lines(in);
  eventDecoder decoder;
  jsonParser parser(qualify);
  size_t events = 0;
  std::string_view line;
  event ev;
  while (true) {
    base::Result<bool> more = lines.Next(&line);
    if (!more.ok()) return more.error();
    if (!*more) break;
    line = base::TrimSpace(line);
    // The empty test guards line[0], and the brace test spares plain text lines a decode.
    if (line.empty() || line[0] != '{' || !decoder.Decode(line, &ev)) {
      if (const std::string_view pkg = buildFailedPackage(line); !pkg.empty()) parser.buildFailed(pkg);
      continue;
    }
    ++events;
    parser.add(ev);
  }
  // Build-failed text lines are not counted, so a stream of those alone still ends here.
  if (events == 0) return base::New("no test2json events found (was the input produced by `go test -json`?)");
  return parser.take();
}

}  // namespace gotest
