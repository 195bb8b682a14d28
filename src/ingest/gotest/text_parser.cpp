#include <re2/re2.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ingest/gotest/gotest.h"
#include "ingest/report/lines.h"

namespace gotest {

namespace {

// The three line shapes of the text output, compiled on first use. Latin-1
// matching makes the patterns work byte by byte, so output that is not
// UTF-8 is still recognised.
struct patterns {
  RE2 result{R"(^(\s*)--- (PASS|FAIL|SKIP): (\S+) \(([0-9.]+)s\))", options()};
  RE2 frame{R"(^=== (RUN|PAUSE|CONT|NAME)\s+(\S+))", options()};
  RE2 package{R"(^(ok|FAIL|\?)\s+(\S+)(\s+.*)?$)", options()};

  static RE2::Options options() {
    RE2::Options o;
    o.set_encoding(RE2::Options::EncodingLatin1);
    return o;
  }
};

const patterns& lineShapes() {
  static const patterns p;
  return p;
}

std::string_view view(const re2::StringPiece& s) { return {s.data(), s.size()}; }

// Cheap tests of the first bytes, so that the patterns run only on lines
// that can match them.
bool mayBeResult(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t\f\r\n");
  return start != std::string_view::npos && line.substr(start).starts_with("--- ");
}
bool mayBeFrame(std::string_view line) { return line.starts_with("=== "); }
bool mayBePackage(std::string_view line) {
  return line.starts_with("ok") || line.starts_with("FAIL") || line.starts_with("?");
}

std::string_view statusOfVerb(std::string_view verb) {
  if (verb == "PASS") return report::kPassed;
  if (verb == "FAIL") return report::kFailed;
  return report::kSkipped;
}

class textParser {
 public:
  explicit textParser(bool qualify) : qualify_(qualify) {}

  void add(std::string_view line) {
    const patterns& re = lineShapes();
    re2::StringPiece a, b, c, d;
    if (mayBeFrame(line) && RE2::PartialMatch(line, re.frame, &a, &b)) {
      frame(view(a), view(b));
    } else if (mayBeResult(line) && RE2::PartialMatch(line, re.result, &a, &b, &c, &d)) {
      result(view(b), view(c), view(d));
    } else if (mayBePackage(line) && RE2::PartialMatch(line, re.package, &a, &b, &c)) {
      package(view(a), view(b), view(c));
    } else if (line != "PASS" && line != "FAIL") {
      output(line);
    }
  }

  base::Result<report::Report> finish() {
    // Results that no package line closed keep their bare names.
    close({});
    if (!resultsSeen_ && report_.Errors.empty()) {
      return base::New("no test results found (run `go test -v` or `go test -json`)");
    }
    return std::move(report_);
  }

 private:
  bool qualify_;
  report::Report report_;
  bool resultsSeen_ = false;
  // The package being read: its results wait for its package line, which
  // names the package path.
  std::vector<report::Result> pending_;
  std::unordered_map<std::string, std::string> output_;  // by bare test name
  std::optional<std::string> current_;
  std::optional<size_t> lastFailed_;

  void frame(std::string_view verb, std::string_view name) {
    resultsSeen_ = true;
    if (verb == "PAUSE") return;
    current_ = std::string(name);
    lastFailed_.reset();
  }

  void result(std::string_view verb, std::string_view name, std::string_view seconds) {
    resultsSeen_ = true;
    report::Result& r = pending_.emplace_back();
    r.Identifier = name;
    r.Status = statusOfVerb(verb);
    r.DurationMS = report::DurationMS(seconds);
    if (r.Status == report::kFailed) {
      lastFailed_ = pending_.size() - 1;
    } else {
      lastFailed_.reset();
      output_.erase(r.Identifier);  // only failed tests keep their output
    }
    if (current_ == name) current_.reset();
  }

  void package(std::string_view verb, std::string_view path, std::string_view rest) {
    if (verb == "FAIL" && rest.find("[build failed]") != std::string_view::npos) {
      report_.Errors.push_back(std::string(path) + ": build failed");
      output_.clear();
    } else if (verb == "FAIL" && !anyFailed()) {
      report_.Errors.push_back(std::string(path) + ": failed outside any test");
    }
    close(path);
  }

  void output(std::string_view line) {
    const std::string* owner = current_ ? &*current_ : lastFailed_ ? &pending_[*lastFailed_].Identifier : nullptr;
    if (owner == nullptr) return;
    output_[*owner].append(line).append("\n");
  }

  bool anyFailed() const {
    for (const report::Result& r : pending_) {
      if (r.Status == report::kFailed) return true;
    }
    return false;
  }

  // Moves the package's results to the report, failed ones with their
  // output, and starts a new package.
  void close(std::string_view path) {
    for (report::Result& r : pending_) {
      if (r.Status == report::kFailed) {
        if (auto it = output_.find(r.Identifier); it != output_.end()) r.Output = it->second;
      }
      if (qualify_ && !path.empty()) r.Identifier = std::string(path) + "." + r.Identifier;
      report_.Results.push_back(std::move(r));
    }
    pending_.clear();
    output_.clear();
    current_.reset();
    lastFailed_.reset();
  }
};

}  // namespace

base::Result<report::Report> ParseText(base::Reader& in, bool qualify) {
  report::lineReader lines(in);
  textParser parser(qualify);
  std::string_view line;
  while (true) {
    base::Result<bool> more = lines.Next(&line);
    if (!more.ok()) return more.error();
    if (!*more) break;
    parser.add(line);
  }
  return parser.finish();
}

}  // namespace gotest
