#include "ingest/junit/junit.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "ingest/junit/xml_reader.h"

namespace junit {

namespace {

// Elements and attributes match by local name, whatever their namespace
// prefix.
std::string_view localName(std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) return name;
  return name.substr(colon + 1);
}

std::string_view attribute(std::span<const XMLAttribute> attributes, std::string_view name) {
  for (const XMLAttribute& a : attributes) {
    if (localName(a.name) == name) return a.value;
  }
  return {};
}

std::string_view trimLineFeeds(std::string_view s) {
  const size_t start = s.find_first_not_of('\n');
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of('\n') - start + 1);
}

// A failure or an error of a test case.
struct problem {
  std::string message, body;
};

// The output of one failure or error: its message when the body does not
// already say it, then the body.
void appendProblem(const problem& p, std::string& out) {
  if (!p.message.empty() && p.body.find(p.message) == std::string::npos) out.append(p.message).append("\n");
  const std::string_view trimmed = trimLineFeeds(p.body);
  if (!trimmed.empty()) out.append(trimmed).append("\n");
}

void appendStream(std::string_view label, const std::string& content, std::string& out) {
  const std::string_view trimmed = base::TrimSpace(content);
  if (trimmed.empty()) return;
  out.append("--- ").append(label).append(" ---\n").append(trimmed).append("\n");
}

// The part an open element plays in the report. Test cases count only as direct
// children of a suite, and the parts of a test case only as its direct
// children; everything else is other.
enum class part : uint8_t { suite, testcase, failure, error, skipped, systemOut, systemErr, other };

part childRole(part parent, std::string_view name) {
  if (parent == part::suite) {
    if (name == "testcase") return part::testcase;
    if (name == "testsuite") return part::suite;
  } else if (parent == part::testcase) {
    if (name == "failure") return part::failure;
    if (name == "error") return part::error;
    if (name == "skipped") return part::skipped;
    if (name == "system-out") return part::systemOut;
    if (name == "system-err") return part::systemErr;
  }
  return part::other;
}

// Builds the report as the document streams past. A suite's own test cases
// come before those of the suites inside it, depth first: that is the order
// in which the suites begin, so each result is tagged with the number of its
// suite and the results are put in that order at the end, keeping the
// document's order within a suite.
class reportBuilder final : public XMLHandler {
 public:
  explicit reportBuilder(bool qualify) : qualify_(qualify) {}

  base::Error start(std::string_view name, std::span<const XMLAttribute> attributes) override {
    const std::string_view local = localName(name);
    if (open_.empty()) {
      if (local != "testsuites" && local != "testsuite") {
        return base::New("root element is <" + std::string(local) + ">, want <testsuites> or <testsuite>");
      }
      open_.push_back({part::suite, suites_++});
      return base::Error();
    }
    const element parent = open_.back();
    const part r = childRole(parent.role, local);
    open_.push_back({r, r == part::suite ? suites_++ : parent.suite});
    switch (r) {
      case part::testcase:
        beginCase(attributes);
        break;
      case part::failure:
        failures_.push_back({std::string(attribute(attributes, "message")), {}});
        break;
      case part::error:
        errors_.push_back({std::string(attribute(attributes, "message")), {}});
        break;
      case part::skipped:
        skipped_ = true;
        break;
      default:
        break;
    }
    return base::Error();
  }

  void end() override {
    const element closed = open_.back();
    open_.pop_back();
    if (closed.role == part::testcase) endCase(closed.suite);
  }

  bool wantsText() const override {
    const part r = open_.back().role;
    return r == part::failure || r == part::error || r == part::systemOut || r == part::systemErr;
  }

  void text(std::string_view data) override {
    switch (open_.back().role) {
      case part::failure:
        failures_.back().body.append(data);
        break;
      case part::error:
        errors_.back().body.append(data);
        break;
      case part::systemOut:
        systemOut_.append(data);
        break;
      case part::systemErr:
        systemErr_.append(data);
        break;
      default:
        break;
    }
  }

  report::Report finish() {
    report::Report out;
    if (std::is_sorted(suiteOf_.begin(), suiteOf_.end())) {
      out.Results = std::move(results_);
      return out;
    }
    std::vector<uint32_t> order(results_.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return suiteOf_[a] < suiteOf_[b]; });
    out.Results.reserve(results_.size());
    for (const uint32_t i : order) out.Results.push_back(std::move(results_[i]));
    return out;
  }

 private:
  struct element {
    part role;
    uint32_t suite;
  };

  bool qualify_;
  std::vector<element> open_;
  uint32_t suites_ = 0;
  std::vector<report::Result> results_;
  std::vector<uint32_t> suiteOf_;  // the suite of each result

  // The test case being read.
  report::Result case_;
  std::vector<problem> failures_, errors_;
  bool skipped_ = false;
  std::string systemOut_, systemErr_;

  void beginCase(std::span<const XMLAttribute> attributes) {
    case_ = report::Result{};
    const std::string_view name = attribute(attributes, "name");
    const std::string_view classname = attribute(attributes, "classname");
    if (qualify_ && !classname.empty() && classname != name) {
      case_.Identifier.reserve(classname.size() + 1 + name.size());
      case_.Identifier.append(classname).append(".");
    }
    case_.Identifier.append(name);
    case_.DurationMS = report::DurationMS(attribute(attributes, "time"));
    failures_.clear();
    errors_.clear();
    skipped_ = false;
    systemOut_.clear();
    systemErr_.clear();
  }

  void endCase(uint32_t suite) {
    case_.Status = report::kPassed;
    if (!failures_.empty() || !errors_.empty()) {
      case_.Status = report::kFailed;
      for (const problem& p : failures_) appendProblem(p, case_.Output);
      for (const problem& p : errors_) appendProblem(p, case_.Output);
      appendStream("stdout", systemOut_, case_.Output);
      appendStream("stderr", systemErr_, case_.Output);
    } else if (skipped_) {
      case_.Status = report::kSkipped;
    }
    results_.push_back(std::move(case_));
    suiteOf_.push_back(suite);
  }
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  reportBuilder builder(qualify);
  if (base::Error e = ReadXML(in, builder)) return e;
  return builder.finish();
}

base::Result<report::Report> ParseDocument(std::string document, bool qualify) {
  base::StringReader in(std::move(document));
  return Parse(in, qualify);
}

}  // namespace junit
