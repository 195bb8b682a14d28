#include "ingest/nunit/nunit.h"

#include <string>
#include <string_view>
#include <vector>

#include "ingest/report/output.h"
#include "ingest/xml/parts.h"

namespace nunit {
namespace {

using xml::Attribute;

// NUnit's results; its label refines them (a failure that is an "Error",
// a skip that is "Ignored") without changing which they are.
std::string_view statusOf(std::string_view result) {
  if (result == "Passed" || result == "Warning") return report::kPassed;
  if (result == "Failed") return report::kFailed;
  return report::kSkipped;  // Skipped, Inconclusive
}

enum part : xml::Part { suite, testCase, failure, message, stackTrace, output, other };

// Test cases count wherever their suites nest them; the assertions and
// reasons inside a test case are not the failure.
constexpr xml::PartRule kRules[] = {
    {suite, "test-suite", suite},       {suite, "test-case", testCase},  {testCase, "failure", failure},
    {testCase, "output", output},       {failure, "message", message},   {failure, "stack-trace", stackTrace},
};

class reportBuilder final : public xml::PartHandler {
 public:
  explicit reportBuilder(bool qualify) : PartHandler("test-run", suite, other, kRules), qualify_(qualify) {}

  report::Report finish() {
    return report::Report{.Results = std::move(results_), .Errors = {}, .Locations = std::move(locations_)};
  }

 private:
  bool qualify_;
  std::vector<report::Result> results_;
  std::vector<report::Location> locations_;
  report::Result case_;
  std::string label_, message_, stackTrace_, output_;

  void opened(xml::Part p, std::span<const xml::XMLAttribute> attributes) override {
    if (p != testCase) return;
    case_ = report::Result{};
    case_.Identifier = Attribute(attributes, qualify_ ? "fullname" : "name");
    if (case_.Identifier.empty()) case_.Identifier = Attribute(attributes, "name");
    case_.Status = statusOf(Attribute(attributes, "result"));
    case_.DurationMS = report::DurationMS(Attribute(attributes, "duration"));
    label_ = Attribute(attributes, "label");
    message_.clear();
    stackTrace_.clear();
    output_.clear();
  }

  void closed(xml::Part p) override {
    if (p != testCase) return;
    if (case_.Status == report::kFailed) {
      // "Error" says the test threw rather than failed an assertion.
      if (!label_.empty()) case_.Output.append(label_).append(":\n");
      report::AppendFailure(case_, locations_, message_, stackTrace_);
      report::AppendSection(case_.Output, "output", output_);
    }
    results_.push_back(std::move(case_));
  }

  std::string* textOf(xml::Part p) override {
    if (p == message) return &message_;
    if (p == stackTrace) return &stackTrace_;
    if (p == output) return &output_;
    return nullptr;
  }
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  reportBuilder builder(qualify);
  if (base::Error e = xml::ReadXML(in, builder)) return e;
  return builder.finish();
}

}  // namespace nunit
