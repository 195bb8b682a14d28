#include "ingest/trx/trx.h"

#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ingest/report/output.h"
#include "ingest/xml/parts.h"

namespace trx {
namespace {

using xml::Attribute;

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

enum part : xml::Part {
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
  testMethod,
  other
};

// Only the elements at their expected places count: a data-driven test's
// inner results are part of its own.
constexpr xml::PartRule kRules[] = {
    {root, "Results", results},         {root, "TestDefinitions", definitions}, {results, "UnitTestResult", result},
    {result, "Output", output},         {output, "StdOut", stdOut},             {output, "StdErr", stdErr},
    {output, "ErrorInfo", errorInfo},   {errorInfo, "Message", message},        {errorInfo, "StackTrace", stackTrace},
    {definitions, "UnitTest", unitTest}, {unitTest, "TestMethod", testMethod},
};

class reportBuilder final : public xml::PartHandler {
 public:
  explicit reportBuilder(bool qualify) : PartHandler("TestRun", root, other, kRules), qualify_(qualify) {}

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
      report::AppendFailure(r, out.Locations, p.message, p.stackTrace);
      report::AppendSection(r.Output, "stdout", p.stdOut);
      report::AppendSection(r.Output, "stderr", p.stdErr);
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
  pendingResult current_;
  std::vector<pendingResult> pending_;
  std::string unitTest_;                                  // the id of the UnitTest being read
  std::unordered_map<std::string, std::string> classOf_;  // test id to class name

  void opened(xml::Part p, std::span<const xml::XMLAttribute> attributes) override {
    if (p == result) {
      current_ = {};
      current_.testID = Attribute(attributes, "testId");
      current_.r.Identifier = Attribute(attributes, "testName");
      current_.r.Status = statusOf(Attribute(attributes, "outcome"));
      current_.r.DurationMS = spanMS(Attribute(attributes, "duration"));
    } else if (p == unitTest) {
      unitTest_ = Attribute(attributes, "id");
    } else if (p == testMethod && !unitTest_.empty()) {
      std::string_view className = Attribute(attributes, "className");
      // Older writers qualify the class with its assembly: "Ns.Class, Tests, Version=...".
      className = className.substr(0, className.find(','));
      classOf_[unitTest_] = std::string(className);
    }
  }

  void closed(xml::Part p) override {
    if (p == result) pending_.push_back(std::move(current_));
  }

  std::string* textOf(xml::Part p) override {
    if (p == stdOut) return &current_.stdOut;
    if (p == stdErr) return &current_.stdErr;
    if (p == message) return &current_.message;
    if (p == stackTrace) return &current_.stackTrace;
    return nullptr;
  }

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
