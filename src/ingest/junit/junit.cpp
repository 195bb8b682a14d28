#include "ingest/junit/junit.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "ingest/report/output.h"
#include "ingest/xml/xml_reader.h"

namespace junit {

namespace {

using xml::Attribute;
using xml::LocalName;

int64_t lineNumber(std::string_view text) {
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && ptr == text.data() + text.size() && n > 0 ? n : 0;
}

// A failure or an error of a test case.
struct problem {
  std::string message, body;
};

// The output of one failure or error: its message when the body does not
// already say it, then the body.
void appendProblem(const problem& p, std::string& out) {
  if (!p.message.empty() && p.body.find(p.message) == std::string::npos) out.append(p.message).append("\n");
  report::AppendLines(out, p.body);
}

// An earlier or later attempt of a test case that a rerunning runner
// (Surefire's rerunFailingTestsCount) reports inside it: a flaky one came
// before a pass, a rerun one after the failure.
struct attempt {
  bool flaky = false;
  problem p;          // the body is the stackTrace element's text
  std::string inline_;  // text written in the element itself, by writers without stackTrace
  std::string systemOut, systemErr;
};

// The part an open element plays in the report. Test cases count only as direct
// children of a suite, and the parts of a test case only as its direct
// children; everything else is other.
enum class part : uint8_t {
  suite,
  testcase,
  failure,
  error,
  skipped,
  systemOut,
  systemErr,
  rerun,
  rerunTrace,
  rerunOut,
  rerunErr,
  other
};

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
    if (name == "flakyFailure" || name == "flakyError" || name == "rerunFailure" || name == "rerunError") {
      return part::rerun;
    }
  } else if (parent == part::rerun) {
    if (name == "stackTrace") return part::rerunTrace;
    if (name == "system-out") return part::rerunOut;
    if (name == "system-err") return part::rerunErr;
  }
  return part::other;
}

// Builds the report as the document streams past. A suite's own test cases
// come before those of the suites inside it, depth first: that is the order
// in which the suites begin, so each result is tagged with the number of its
// suite and the results are put in that order at the end, keeping the
// document's order within a suite.
class reportBuilder final : public xml::XMLHandler {
 public:
  explicit reportBuilder(bool qualify) : qualify_(qualify) {}

  base::Error start(std::string_view name, std::span<const xml::XMLAttribute> attributes) override {
    const std::string_view local = LocalName(name);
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
        failures_.push_back({std::string(Attribute(attributes, "message")), {}});
        break;
      case part::error:
        errors_.push_back({std::string(Attribute(attributes, "message")), {}});
        break;
      case part::skipped:
        skipped_ = true;
        break;
      case part::rerun:
        attempts_.push_back({local.starts_with("flaky"), {std::string(Attribute(attributes, "message")), {}}, {}, {}, {}});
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
    return r == part::failure || r == part::error || r == part::systemOut || r == part::systemErr ||
           r == part::rerun || r == part::rerunTrace || r == part::rerunOut || r == part::rerunErr;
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
      case part::rerun:
        attempts_.back().inline_.append(data);
        break;
      case part::rerunTrace:
        attempts_.back().p.body.append(data);
        break;
      case part::rerunOut:
        attempts_.back().systemOut.append(data);
        break;
      case part::rerunErr:
        attempts_.back().systemErr.append(data);
        break;
      default:
        break;
    }
  }

  report::Report finish() {
    report::Report out;
    out.Locations = std::move(locations_);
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
  std::vector<attempt> attempts_;
  std::string file_;
  int64_t line_ = 0;
  std::vector<report::Location> locations_;

  void beginCase(std::span<const xml::XMLAttribute> attributes) {
    case_ = report::Result{};
    const std::string_view name = Attribute(attributes, "name");
    const std::string_view classname = Attribute(attributes, "classname");
    if (qualify_ && !classname.empty() && classname != name) {
      case_.Identifier.reserve(classname.size() + 1 + name.size());
      case_.Identifier.append(classname).append(".");
    }
    case_.Identifier.append(name);
    case_.DurationMS = report::DurationMS(Attribute(attributes, "time"));
    // pytest and a few others say where the test is.
    file_ = Attribute(attributes, "file");
    line_ = lineNumber(Attribute(attributes, "line"));
    failures_.clear();
    errors_.clear();
    skipped_ = false;
    systemOut_.clear();
    systemErr_.clear();
    attempts_.clear();
  }

  void endCase(uint32_t suite) {
    case_.Status = report::kPassed;
    if (!failures_.empty() || !errors_.empty()) {
      case_.Status = report::kFailed;
      for (const problem& p : failures_) appendProblem(p, case_.Output);
      for (const problem& p : errors_) appendProblem(p, case_.Output);
      report::AppendSection(case_.Output, "stdout", systemOut_);
      report::AppendSection(case_.Output, "stderr", systemErr_);
    } else if (skipped_) {
      case_.Status = report::kSkipped;
    }
    // Each attempt is a result of its own, in the order they ran; the
    // results of one test are merged later.
    if (case_.Status == report::kFailed || !attempts_.empty()) {
      case_.Where = report::AddLocation(locations_, {file_, line_});
    }
    std::vector<report::Result> reruns;
    for (const attempt& a : attempts_) {
      if (a.flaky) {
        add(attemptResult(a), suite);
      } else if (case_.Status == report::kFailed) {
        reruns.push_back(attemptResult(a));
      }
    }
    add(std::move(case_), suite);
    for (report::Result& r : reruns) add(std::move(r), suite);
  }

  void add(report::Result&& r, uint32_t suite) {
    results_.push_back(std::move(r));
    suiteOf_.push_back(suite);
  }

  report::Result attemptResult(const attempt& a) const {
    report::Result r{.Identifier = case_.Identifier, .Status = report::kFailed};
    problem p = a.p;
    if (p.body.empty()) p.body = base::TrimSpace(a.inline_);
    appendProblem(p, r.Output);
    report::AppendSection(r.Output, "stdout", a.systemOut);
    report::AppendSection(r.Output, "stderr", a.systemErr);
    r.Where = case_.Where;
    return r;
  }
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  reportBuilder builder(qualify);
  if (base::Error e = xml::ReadXML(in, builder)) return e;
  return builder.finish();
}

base::Result<report::Report> ParseDocument(std::string document, bool qualify) {
  base::StringReader in(std::move(document));
  return Parse(in, qualify);
}

}  // namespace junit
