#include "ingest/trx/trx.h"

#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ingest/report/output.h"
#include "ingest/xml/xml_reader.h"

namespace trx {
namespace {

using xml::Attribute;
using xml::LocalName;

// The outcomes a TRX result may have, as the neutral statuses; an outcome
// not listed (NotExecuted, Inconclusive, Pending, ...) is a test not run.
std::string_view statusOf(std::string_view outcome) {
  if (outcome == "Passed" || outcome == "PassedButRunAborted" || outcome == "Completed" || outcome == "Warning") {
    return report::kPassed;
  }
  if (outcome == "Failed" || outcome == "Error" || outcome == "Timeout" || outcome == "Aborted") return report::kFailed;
  return report::kSkipped;
}

// Whole milliseconds of a .NET time span, "[d.]hh:mm:ss[.fffffff]"; 0 when
// the text is not one.
int64_t spanMS(std::string_view text) {
  int64_t parts[3] = {0, 0, 0};
  int64_t days = 0;
  for (int i = 0; i < 3; ++i) {
    int64_t n = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || n < 0 || n > 1'000'000) return 0;
    text.remove_prefix(static_cast<size_t>(ptr - text.data()));
    if (i == 0 && text.starts_with('.')) {  // days first
      days = n;
      text.remove_prefix(1);
      --i;
      if (days > 1'000'000) return 0;
      continue;
    }
    parts[i] = n;
    if (i < 2) {
      if (!text.starts_with(':')) return 0;
      text.remove_prefix(1);
    }
  }
  int64_t ms = (((days * 24 + parts[0]) * 60 + parts[1]) * 60 + parts[2]) * 1000;
  if (text.starts_with('.')) {
    text.remove_prefix(1);
    int64_t scale = 100;
    for (const char c : text) {
      if (c < '0' || c > '9') return 0;
      ms += (c - '0') * scale;
      scale /= 10;
    }
  } else if (!text.empty()) {
    return 0;
  }
  return ms;
}

// The part an open element plays; only the elements at their expected
// places count.
enum class part : uint8_t {
  root,
  results,
  result,
  output,
  stdOut,
  stdErr,
  errorInfo,
  message,
  stackTrace,
  definitions,
  unitTest,
  other
};

part childRole(part parent, std::string_view name) {
  switch (parent) {
    case part::root:
      if (name == "Results") return part::results;
      if (name == "TestDefinitions") return part::definitions;
      break;
    case part::results:
      if (name == "UnitTestResult") return part::result;
      break;
    case part::result:
      if (name == "Output") return part::output;
      break;
    case part::output:
      if (name == "StdOut") return part::stdOut;
      if (name == "StdErr") return part::stdErr;
      if (name == "ErrorInfo") return part::errorInfo;
      break;
    case part::errorInfo:
      if (name == "Message") return part::message;
      if (name == "StackTrace") return part::stackTrace;
      break;
    case part::definitions:
      if (name == "UnitTest") return part::unitTest;
      break;
    default:
      break;
  }
  return part::other;
}

class reportBuilder final : public xml::XMLHandler {
 public:
  explicit reportBuilder(bool qualify) : qualify_(qualify) {}

  base::Error start(std::string_view name, std::span<const xml::XMLAttribute> attributes) override {
    const std::string_view local = LocalName(name);
    if (open_.empty()) {
      if (local != "TestRun") return base::New("root element is <" + std::string(local) + ">, want <TestRun>");
      open_.push_back(part::root);
      return base::Error();
    }
    const part parent = open_.back();
    const part p = childRole(parent, local);
    open_.push_back(p);
    if (p == part::result) {
      current_ = {};
      current_.testID = Attribute(attributes, "testId");
      current_.r.Identifier = Attribute(attributes, "testName");
      current_.r.Status = statusOf(Attribute(attributes, "outcome"));
      current_.r.DurationMS = spanMS(Attribute(attributes, "duration"));
    } else if (p == part::unitTest) {
      unitTest_ = Attribute(attributes, "id");
    } else if (parent == part::unitTest && local == "TestMethod" && !unitTest_.empty()) {
      std::string_view className = Attribute(attributes, "className");
      // Older writers qualify the class with its assembly: "Ns.Class, Tests, Version=...".
      className = className.substr(0, className.find(','));
      classOf_[unitTest_] = std::string(className);
    }
    return base::Error();
  }

  void end() override {
    const part closed = open_.back();
    open_.pop_back();
    if (closed == part::result) pending_.push_back(std::move(current_));
  }

  bool wantsText() const override {
    const part p = open_.back();
    return p == part::stdOut || p == part::stdErr || p == part::message || p == part::stackTrace;
  }

  void text(std::string_view data) override {
    switch (open_.back()) {
      case part::stdOut:
        current_.stdOut.append(data);
        break;
      case part::stdErr:
        current_.stdErr.append(data);
        break;
      case part::message:
        current_.message.append(data);
        break;
      case part::stackTrace:
        current_.stackTrace.append(data);
        break;
      default:
        break;
    }
  }

  // The test definitions usually follow the results, so identifiers are
  // built once the whole run is read.
  report::Report finish() {
    report::Report out;
    out.Results.reserve(pending_.size());
    for (pendingResult& p : pending_) {
      report::Result& r = out.Results.emplace_back(std::move(p.r));
      const auto it = classOf_.find(p.testID);
      if (it != classOf_.end() && !it->second.empty()) qualifyName(r.Identifier, it->second);
      if (r.Status != report::kFailed) continue;
      report::AppendLines(r.Output, p.message);
      report::AppendLines(r.Output, p.stackTrace);
      report::AppendSection(r.Output, "stdout", p.stdOut);
      report::AppendSection(r.Output, "stderr", p.stdErr);
      report::Location at = report::StackTraceLocation(p.stackTrace);
      r.File = std::move(at.File);
      r.Line = at.Line;
    }
    return out;
  }

 private:
  struct pendingResult {
    std::string testID;
    report::Result r;
    std::string message, stackTrace, stdOut, stdErr;
  };

  bool qualify_;
  std::vector<part> open_;
  pendingResult current_;
  std::vector<pendingResult> pending_;
  std::string unitTest_;                                // the id of the UnitTest being read
  std::unordered_map<std::string, std::string> classOf_;  // test id to class name

  // Test names from some adapters already begin with the class (xUnit.net's
  // "Ns.Class.Method"), from others not (NUnit's "Method").
  void qualifyName(std::string& name, const std::string& className) const {
    const bool prefixed = name.size() > className.size() && name.starts_with(className) && name[className.size()] == '.';
    if (qualify_ && !prefixed) name = className + "." + name;
    if (!qualify_ && prefixed) name.erase(0, className.size() + 1);
  }
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  reportBuilder builder(qualify);
  if (base::Error e = xml::ReadXML(in, builder)) return e;
  return builder.finish();
}

}  // namespace trx
