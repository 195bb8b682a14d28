#include "ingest/tap/tap.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/number.h"
#include "base/text.h"
#include "ingest/report/lines.h"
#include "ingest/report/output.h"

namespace tap {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t indentationOf(std::string_view line) {
  const size_t n = line.find_first_not_of(' ');
  return n == std::string_view::npos ? line.size() : n;
}

// Counts the bytes read, so that an error can say where the input ended.
class countingReader final : public base::Reader {
 public:
  explicit countingReader(base::Reader& in) : in_(in) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    base::Result<size_t> n = in_.Read(buf, size);
    if (n.ok()) count_ += *n;
    return n;
  }
  uint64_t count() const { return count_; }

 private:
  base::Reader& in_;
  uint64_t count_ = 0;
};

// A test line: "ok 3 - description # SKIP reason".
struct testLine {
  bool ok = false;
  std::string description;
  std::string directive;  // "skip", "todo" or empty
};

// Whether word begins text, ignoring case, followed by the end, a blank or a colon.
bool startsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if ((text[i] | 0x20) != word[i]) return false;
  }
  return text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == ':' ||
         text[word.size()] == '\t';
}

std::optional<testLine> parseTestLine(std::string_view line) {
  testLine t;
  if (line.starts_with("ok")) {
    t.ok = true;
    line.remove_prefix(2);
  } else if (line.starts_with("not ok")) {
    line.remove_prefix(6);
  } else {
    return std::nullopt;
  }
  if (!line.empty() && line[0] != ' ' && line[0] != '\t') return std::nullopt;
  line = base::TrimSpace(line);
  size_t digits = 0;
  while (digits < line.size() && isDigit(line[digits])) ++digits;
  line = base::TrimSpace(line.substr(digits));
  if (line.starts_with("- ") || line == "-") line = base::TrimSpace(line.substr(1));
  // The directive follows the first "#" that is not escaped as "\#".
  std::string description;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '#' || line[i + 1] == '\\')) {
      description.push_back(line[++i]);
    } else if (line[i] == '#') {
      const std::string_view directive = base::TrimSpace(line.substr(i + 1));
      if (startsWithWord(directive, "skip")) t.directive = "skip";
      if (startsWithWord(directive, "todo")) t.directive = "todo";
      break;
    } else {
      description.push_back(line[i]);
    }
  }
  t.description = base::TrimSpace(description);
  return t;
}

// The number of tests a plan line "1..N" announces.
std::optional<int64_t> parsePlan(std::string_view line) {
  if (!line.starts_with("1..")) return std::nullopt;
  line.remove_prefix(3);
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), n);
  if (ec != std::errc() || ptr == line.data()) return std::nullopt;
  const std::string_view rest = base::TrimSpace(std::string_view(ptr, line.data() + line.size() - ptr));
  if (!rest.empty() && !rest.starts_with('#')) return std::nullopt;
  return n;
}

// "location: '/src/t.test.js:5:11'", as node's runner writes it.
report::Location yamlLocation(std::string_view yaml) {
  constexpr std::string_view kKey = "location: ";
  for (size_t at = yaml.find(kKey); at != std::string_view::npos; at = yaml.find(kKey, at + 1)) {
    if (at > 0 && yaml[at - 1] != '\n') continue;
    std::string_view value = yaml.substr(at + kKey.size());
    value = base::TrimSpace(value.substr(0, value.find('\n')));
    if (value.size() >= 2 && (value[0] == '\'' || value[0] == '"') && value.back() == value[0]) {
      value = value.substr(1, value.size() - 2);
    }
    // file:line:column
    const size_t lastColon = value.rfind(':');
    if (lastColon == std::string_view::npos || lastColon == 0) return {};
    const size_t lineColon = value.rfind(':', lastColon - 1);
    if (lineColon == std::string_view::npos || lineColon == 0) return {};
    const std::string_view digits = value.substr(lineColon + 1, lastColon - lineColon - 1);
    int64_t n = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || n <= 0) return {};
    return {std::string(value.substr(0, lineColon)), n};
  }
  return {};
}

// "(in test file test/calc.bats, line 11)", as bats writes it.
report::Location batsLocation(std::string_view output) {
  constexpr std::string_view kIn = "(in test file ";
  constexpr std::string_view kLine = ", line ";
  const size_t at = output.find(kIn);
  if (at == std::string_view::npos) return {};
  std::string_view rest = output.substr(at + kIn.size());
  rest = rest.substr(0, rest.find('\n'));
  const size_t comma = rest.rfind(kLine);
  if (comma == std::string_view::npos || !rest.ends_with(')')) return {};
  const std::string_view digits = rest.substr(comma + kLine.size(), rest.size() - 1 - comma - kLine.size());
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || ptr != digits.data() + digits.size() || n <= 0 || comma == 0) return {};
  return {std::string(rest.substr(0, comma)), n};
}

// "duration_ms: 0.49", as node's runner writes it; 0 without one.
int64_t yamlDurationMS(std::string_view yaml) {
  constexpr std::string_view kKey = "duration_ms: ";
  const size_t at = yaml.starts_with(kKey) ? 0 : yaml.find("\n" + std::string(kKey));
  if (at == std::string_view::npos) return 0;
  std::string_view value = yaml.substr(at + (at == 0 ? 0 : 1) + kKey.size());
  value = base::TrimSpace(value.substr(0, value.find('\n')));
  double ms = 0;
  const auto [ptr, ec] = base::FromChars(value.data(), value.data() + value.size(), ms);
  if (ec != std::errc() || ptr != value.data() + value.size()) return 0;
  return report::DurationMS(ms / 1000);
}

// The tests of one block of the stream: the top level, or a subtest's
// indented block, waiting for the test line that closes it and names it.
struct block {
  size_t indentation = 0;
  uint64_t start = 0;  // where it begins, for errors
  std::vector<report::Result> results;
  int64_t tests = 0;  // test lines of this block itself
  std::optional<int64_t> plan;
  bool lastFailed = false;  // whether the block's last test failed, so comments after it are its output
};

class parser {
 public:
  parser() { blocks_.push_back({}); }

  base::Error line(std::string_view text, uint64_t at) {
    if (bailedOut_) return base::Error();
    seenAnything_ = seenAnything_ || !base::TrimSpace(text).empty();
    if (yaml_) return yamlLine(text, at);
    const size_t indentation = indentationOf(text);
    const std::string_view rest = base::TrimSpace(text.substr(indentation));
    if (rest.empty()) return base::Error();
    if (rest.starts_with("Bail out!")) {
      report_.Errors.push_back(std::string(rest));
      bailedOut_ = true;
      return base::Error();
    }
    const std::optional<testLine> test = parseTestLine(rest);
    const std::optional<int64_t> plan = test ? std::nullopt : parsePlan(rest);
    if (!test && !plan) {
      // A comment, or a line TAP does not know: after a failed test of the
      // same block it tells what went wrong.
      block& b = blocks_.back();
      if (rest.starts_with('#') && indentation == b.indentation && b.lastFailed && !rest.starts_with("# Subtest:")) {
        std::string_view comment = rest.substr(1);
        if (comment.starts_with(' ')) comment.remove_prefix(1);
        b.results.back().Output.append(comment).append("\n");
      }
      return base::Error();
    }
    if (indentation > blocks_.back().indentation) {
      blocks_.push_back({.indentation = indentation, .start = at});
    } else if (base::Error e = closeDeeper(indentation, at, test.has_value())) {
      return e;
    }
    block& b = blocks_.back();
    if (plan) {
      if (b.plan) return syntax(at, "a second plan in the same block");
      b.plan = *plan;
      // What comes after a plan at the end is a summary, not diagnostics.
      b.lastFailed = false;
      return base::Error();
    }
    addTest(*test, at);
    return base::Error();
  }

  base::Result<report::Report> finish(uint64_t end) {
    if (bailedOut_) {
      report_.Results = std::move(blocks_.front().results);
      return std::move(report_);
    }
    if (yaml_) return syntax(yamlStart_, "the YAML block begun here does not end before the input does");
    if (blocks_.size() > 1) return syntax(blocks_.back().start, "the subtest begun here has no test line closing it");
    block& top = blocks_.front();
    if (!top.plan) {
      if (!seenAnything_) return base::New("no TAP test lines found (was the input produced by a TAP producer?)");
      return syntax(end, "the input ends without a plan (\"1..N\")");
    }
    if (*top.plan != top.tests) {
      return syntax(end, "planned " + std::to_string(*top.plan) + " tests, found " + std::to_string(top.tests));
    }
    report_.Results = std::move(top.results);
    for (report::Result& r : report_.Results) {
      if (r.Status != report::kFailed || r.Where != 0) continue;
      r.Where = report::AddLocation(report_.Locations, batsLocation(r.Output));
    }
    return std::move(report_);
  }

 private:
  std::vector<block> blocks_;
  report::Report report_;
  bool bailedOut_ = false;
  bool seenAnything_ = false;
  // The YAML block after a test line: its indentation and its text.
  bool yaml_ = false;
  size_t yamlIndentation_ = 0;
  uint64_t yamlStart_ = 0;
  std::string yamlText_;
  // The block and result index the YAML belongs to.
  size_t yamlBlock_ = 0;
  bool yamlFollows_ = false;  // a test line was just read: "---" may open its YAML

  static base::Error syntax(uint64_t at, std::string_view what) {
    return base::New("TAP syntax error at byte " + std::to_string(at) + ": " + std::string(what));
  }

  // Closes the blocks deeper than indentation: their results become the
  // subtests of the test line that follows, which must be there.
  base::Error closeDeeper(size_t indentation, uint64_t at, bool testFollows) {
    if (blocks_.back().indentation == indentation) return base::Error();
    block closed = std::move(blocks_.back());
    blocks_.pop_back();
    // Only the parent's own test line, one level out, closes a subtest.
    if (!testFollows || blocks_.back().indentation != indentation) {
      return syntax(closed.start, "the subtest begun here has no test line closing it");
    }
    if (closed.plan && *closed.plan != closed.tests) {
      return syntax(at, "the subtest closed here planned " + std::to_string(*closed.plan) + " tests, found " +
                            std::to_string(closed.tests));
    }
    pendingSubtests_ = std::move(closed.results);
    return base::Error();
  }

  std::vector<report::Result> pendingSubtests_;

  void addTest(const testLine& t, uint64_t at) {
    block& b = blocks_.back();
    ++b.tests;
    std::string name = t.description.empty() ? "test " + std::to_string(b.tests) : t.description;
    // Subtests finished before their parent's line; they keep that order.
    for (report::Result& r : pendingSubtests_) {
      r.Identifier = name + "/" + r.Identifier;
      b.results.push_back(std::move(r));
    }
    pendingSubtests_.clear();
    report::Result& r = b.results.emplace_back();
    r.Identifier = std::move(name);
    if (t.directive == "skip") {
      r.Status = report::kSkipped;
    } else if (t.directive == "todo") {
      r.Status = t.ok ? report::kPassed : report::kSkipped;
    } else {
      r.Status = t.ok ? report::kPassed : report::kFailed;
    }
    b.lastFailed = r.Status == report::kFailed;
    yamlFollows_ = true;
    yamlBlock_ = blocks_.size() - 1;
    yamlStart_ = at;
  }

  base::Error yamlLine(std::string_view text, uint64_t at) {
    const size_t indentation = indentationOf(text);
    if (indentation < yamlIndentation_ && indentation < text.size()) {
      return syntax(yamlStart_, "the YAML block begun here is not closed by \"...\" before byte " + std::to_string(at));
    }
    const std::string_view rest = text.substr(std::min(indentation, text.size()));
    if (indentation == yamlIndentation_ && base::TrimSpace(rest) == "...") {
      endYAML();
      return base::Error();
    }
    // Lines of the block keep what they have beyond its indentation.
    const size_t cut = std::min(yamlIndentation_, indentation);
    yamlText_.append(text.substr(cut)).append("\n");
    return base::Error();
  }

  void endYAML() {
    yaml_ = false;
    block& b = blocks_[yamlBlock_];
    report::Result& r = b.results.back();
    r.DurationMS = yamlDurationMS(yamlText_);
    if (r.Status == report::kFailed) {
      r.Output.insert(0, yamlText_);
      r.Where = report::AddLocation(report_.Locations, yamlLocation(yamlText_));
    }
    yamlText_.clear();
  }

 public:
  // "---" right after a test line, indented beyond it, opens its YAML.
  bool opensYAML(std::string_view text, uint64_t at) {
    if (!yamlFollows_) return false;
    yamlFollows_ = false;
    const size_t indentation = indentationOf(text);
    if (indentation <= blocks_[yamlBlock_].indentation || base::TrimSpace(text) != "---") return false;
    yaml_ = true;
    yamlIndentation_ = indentation;
    yamlStart_ = at;
    return true;
  }
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool) {
  countingReader counted(in);
  report::lineReader lines(counted);
  parser p;
  std::string_view line;
  while (true) {
    base::Result<bool> more = lines.Next(&line);
    if (!more.ok()) return more.error();
    if (!*more) break;
    if (p.opensYAML(line, lines.LineStart())) continue;
    if (base::Error e = p.line(line, lines.LineStart())) return e;
  }
  return p.finish(counted.count());
}

}  // namespace tap
