/*
 * Builds a report from the XML as it streams in: ReadXML drives a reportBuilder, whose rule table
 * turns element nesting into parts. An opening test or error starts a fresh record, character data
 * gathers in buffers, and the closing tag moves the finished record into the report. Tests and
 * errors share those buffers, so each clears them on opening.
 */
#include "ingest/xunit/xunit.h"

#include <string>
#include <string_view>
#include <vector>

#include "ingest/report/output.h"
#include "ingest/xml/parts.h"

namespace xunit {
namespace {

using xml::Attribute;

std::string_view statusOf(std::string_view result) {
  // The match is exact, so a missing result attribute also counts as skipped.
  if (result == "Pass") return report::kPassed;
  if (result == "Fail") return report::kFailed;
  return report::kSkipped;  // Skip, NotRun
}

enum part : xml::Part { root, assembly, collection, test, failure, message, stackTrace, output, errors, error, other };

// Each rule gives the parent part, the element name and the resulting part. A failure under a test
// and one under an error become the same part, so one pair of message and stack-trace rules serves
// both.
constexpr xml::PartRule kRules[] = {
    {root, "assembly", assembly},    {assembly, "collection", collection},  {assembly, "errors", errors},
    {collection, "test", test},      {test, "failure", failure},            {test, "output", output},
    {errors, "error", error},        {error, "failure", failure},           {failure, "message", message},
    {failure, "stack-trace", stackTrace},
};

class reportBuilder final : public xml::PartHandler {
 public:
  explicit reportBuilder(bool qualify) : PartHandler("assemblies", root, other, kRules), qualify_(qualify) {}

  report::Report finish() { return std::move(report_); }

 private:
  bool qualify_;
  report::Report report_;
  std::string assembly_;
  report::Result case_;
  std::string error_, message_, stackTrace_, output_;

  void clearTexts() {
    message_.clear();
    stackTrace_.clear();
    output_.clear();
  }

  void opened(xml::Part p, std::span<const xml::XMLAttribute> attributes) override {
    if (p == assembly) {
      assembly_ = Attribute(attributes, "name");
    } else if (p == test) {
      beginTest(attributes);
    } else if (p == error) {
      // An error names what failed: a fixture's class, or the assembly.
      std::string_view what = Attribute(attributes, "name");
      if (what.empty()) what = Attribute(attributes, "type");
      if (what.empty()) what = assembly_;
      // Copied here because what may point into attributes, which last only for this call.
      error_ = std::string(what) + ": ";
      clearTexts();
    }
  }

  void closed(xml::Part p) override {
    if (p == test) {
      // Buffering lets the output section follow the failure even when the document puts output
      // first; for other statuses the texts are dropped.
      if (case_.Status == report::kFailed) {
        report::AppendFailure(case_, report_.Locations, message_, stackTrace_);
        report::AppendSection(case_.Output, "output", output_);
      }
      report_.Results.push_back(std::move(case_));
    } else if (p == error) {
      // The trimming below stops at the label's trailing space at the latest, so error_ cannot run
      // empty.
      report::AppendLines(error_, message_);
      report::AppendLines(error_, stackTrace_);
      while (error_.ends_with('\n')) error_.pop_back();
      report_.Errors.push_back(std::move(error_));
    }
  }

  std::string* textOf(xml::Part p) override {
    if (p == message) return &message_;
    if (p == stackTrace) return &stackTrace_;
    if (p == output) return &output_;
    return nullptr;
  }

  // The name is the test's display name, "Ns.Class.Method(x: 1)" unless the
  // run was told to show methods alone; type is its class.
  void beginTest(std::span<const xml::XMLAttribute> attributes) {
    case_ = report::Result{};
    const std::string_view name = Attribute(attributes, "name");
    const std::string_view type = Attribute(attributes, "type");
    // The dot check keeps type Ns.Calc from matching Ns.CalcTests.Adds, and the size check keeps
    // that index in range.
    const bool prefixed =
        !type.empty() && name.size() > type.size() && name.starts_with(type) && name[type.size()] == '.';
    // With qualify_ set, Rounds of Tally.CalcTests becomes Tally.CalcTests.Rounds; without it,
    // Tally.CalcTests.Splits(parts: 3) becomes Splits(parts: 3).
    if (qualify_ && !prefixed && !type.empty()) case_.Identifier.append(type).append(".");
    case_.Identifier.append(!qualify_ && prefixed ? name.substr(type.size() + 1) : name);
    case_.Status = statusOf(Attribute(attributes, "result"));
    case_.DurationMS = report::DurationMS(Attribute(attributes, "time"));
    clearTexts();
  }
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  reportBuilder builder(qualify);
  if (base::Error e = xml::ReadXML(in, builder)) return e;
  return builder.finish();
}

}  // namespace xunit
