#include "ingest/nunit/nunit.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/report/output.h"
#include "ingest/xml/xml_reader.h"

namespace nunit {
namespace {

using xml::Attribute;
using xml::LocalName;

// NUnit's results; its label refines them (a failure that is an "Error",
// a skip that is "Ignored") without changing which they are.
std::string_view statusOf(std::string_view result) {
  if (result == "Passed" || result == "Warning") return report::kPassed;
  if (result == "Failed") return report::kFailed;
  return report::kSkipped;  // Skipped, Inconclusive
}

enum class part : uint8_t { suite, testCase, failure, message, stackTrace, output, other };

part childRole(part parent, std::string_view name) {
  if (parent == part::suite) {
    if (name == "test-suite") return part::suite;
    if (name == "test-case") return part::testCase;
  } else if (parent == part::testCase) {
    if (name == "failure") return part::failure;
    if (name == "output") return part::output;
  } else if (parent == part::failure) {
    if (name == "message") return part::message;
    if (name == "stack-trace") return part::stackTrace;
  }
  return part::other;
}

class reportBuilder final : public xml::XMLHandler {
 public:
  explicit reportBuilder(bool qualify) : qualify_(qualify) {}

  base::Error start(std::string_view name, std::span<const xml::XMLAttribute> attributes) override {
    const std::string_view local = LocalName(name);
    if (open_.empty()) {
      if (local != "test-run") return base::New("root element is <" + std::string(local) + ">, want <test-run>");
      open_.push_back(part::suite);
      return base::Error();
    }
    const part p = childRole(open_.back(), local);
    open_.push_back(p);
    if (p == part::testCase) {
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
    return base::Error();
  }

  void end() override {
    const part closed = open_.back();
    open_.pop_back();
    if (closed != part::testCase) return;
    if (case_.Status == report::kFailed) {
      // "Error" says the test threw rather than failed an assertion.
      if (!label_.empty()) case_.Output.append(label_).append(":\n");
      report::AppendLines(case_.Output, message_);
      report::AppendLines(case_.Output, stackTrace_);
      report::AppendSection(case_.Output, "output", output_);
      report::Location at = report::StackTraceLocation(stackTrace_);
      case_.File = std::move(at.File);
      case_.Line = at.Line;
    }
    results_.push_back(std::move(case_));
  }

  bool wantsText() const override {
    const part p = open_.back();
    return p == part::message || p == part::stackTrace || p == part::output;
  }

  void text(std::string_view data) override {
    switch (open_.back()) {
      case part::message:
        message_.append(data);
        break;
      case part::stackTrace:
        stackTrace_.append(data);
        break;
      case part::output:
        output_.append(data);
        break;
      default:
        break;
    }
  }

  report::Report finish() { return report::Report{.Results = std::move(results_), .Errors = {}}; }

 private:
  bool qualify_;
  std::vector<part> open_;
  std::vector<report::Result> results_;
  report::Result case_;
  std::string label_, message_, stackTrace_, output_;
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  reportBuilder builder(qualify);
  if (base::Error e = xml::ReadXML(in, builder)) return e;
  return builder.finish();
}

}  // namespace nunit
