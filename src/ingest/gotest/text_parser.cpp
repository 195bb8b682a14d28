#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ingest/gotest/gotest.h"
#include "ingest/report/lines.h"

namespace gotest {

namespace {

// The three line shapes of the text output, matched byte by byte, so output
// that is not UTF-8 is still recognised. Spaces are those of Go's own
// output: blank, tab, newline, form feed and carriage return.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// A cursor over one line that takes the pieces of a shape off its front.
class lineCursor {
 public:
  explicit lineCursor(std::string_view line) : rest_(line) {}

  bool literal(std::string_view text) {
    if (!rest_.starts_with(text)) return false;
    rest_.remove_prefix(text.size());
    return true;
  }
  // The first of the words that starts the rest; empty when none does.
  std::string_view oneOf(std::initializer_list<std::string_view> words) {
    for (std::string_view w : words) {
      if (literal(w)) return w;
    }
    return {};
  }
  // The longest run of bytes that `accept` takes, empty when there is none.
  template <typename Accept>
  std::string_view run(Accept accept) {
    size_t n = 0;
    while (n < rest_.size() && accept(rest_[n])) ++n;
    std::string_view taken = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return taken;
  }
  std::string_view spaces() { return run(isSpace); }
  std::string_view word() {
    return run([](char c) { return !isSpace(c); });
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

struct resultLine {
  std::string_view verb, name, seconds;
};
// "    --- FAIL: TestName (0.01s)", anything after it aside.
std::optional<resultLine> matchResult(std::string_view line) {
  lineCursor c(line);
  c.spaces();
  if (!c.literal("--- ")) return std::nullopt;
  resultLine r;
  r.verb = c.oneOf({"PASS", "FAIL", "SKIP"});
  if (r.verb.empty() || !c.literal(": ")) return std::nullopt;
  r.name = c.word();
  if (r.name.empty() || !c.literal(" (")) return std::nullopt;
  r.seconds = c.run([](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; });
  if (r.seconds.empty() || !c.literal("s)")) return std::nullopt;
  return r;
}

struct frameLine {
  std::string_view verb, name;
};
// "=== RUN   TestName", anything after the name aside.
std::optional<frameLine> matchFrame(std::string_view line) {
  lineCursor c(line);
  if (!c.literal("=== ")) return std::nullopt;
  frameLine f;
  f.verb = c.oneOf({"RUN", "PAUSE", "CONT", "NAME"});
  if (f.verb.empty() || c.spaces().empty()) return std::nullopt;
  f.name = c.word();
  if (f.name.empty()) return std::nullopt;
  return f;
}

struct packageLine {
  std::string_view verb, path, rest;
};
// "ok  \texample.com/pkg\t0.01s", "FAIL\texample.com/pkg [build failed]",
// "?   \texample.com/pkg\t[no test files]": the rest, from the space after
// the path, is kept whole.
std::optional<packageLine> matchPackage(std::string_view line) {
  lineCursor c(line);
  packageLine p;
  p.verb = c.oneOf({"ok", "FAIL", "?"});
  if (p.verb.empty() || c.spaces().empty()) return std::nullopt;
  p.path = c.word();
  if (p.path.empty() || c.rest().find('\n') != std::string_view::npos) return std::nullopt;
  p.rest = c.rest();
  return p;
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
    if (auto f = matchFrame(line)) {
      frame(f->verb, f->name);
    } else if (auto r = matchResult(line)) {
      result(r->verb, r->name, r->seconds);
    } else if (auto p = matchPackage(line)) {
      package(p->verb, p->path, p->rest);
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
