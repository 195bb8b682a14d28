#include "ingest/xunit/xunit.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/report/output.h"
#include "ingest/xml/xml_reader.h"

namespace xunit {
namespace {

using xml::Attribute;
using xml::LocalName;

std::string_view statusOf(std::string_view result) {
  if (result == "Pass") return report::kPassed;
  if (result == "Fail") return report::kFailed;
  return report::kSkipped;  // Skip, NotRun
}

enum class part : uint8_t { root, assembly, collection, test, failure, message, stackTrace, output, errors, error, other };

part childRole(part parent, std::string_view name) {
  switch (parent) {
    case part::root:
      if (name == "assembly") return part::assembly;
      break;
    case part::assembly:
      if (name == "collection") return part::collection;
      if (name == "errors") return part::errors;
      break;
    case part::collection:
      if (name == "test") return part::test;
      break;
    case part::test:
    case part::error:
      if (name == "failure") return part::failure;
      if (name == "output" && parent == part::test) return part::output;
      break;
    case part::failure:
      if (name == "message") return part::message;
      if (name == "stack-trace") return part::stackTrace;
      break;
    case part::errors:
      if (name == "error") return part::error;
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
      if (local != "assemblies") return base::New("root element is <" + std::string(local) + ">, want <assemblies>");
      open_.push_back(part::root);
      return base::Error();
    }
    const part p = childRole(open_.back(), local);
    open_.push_back(p);
    switch (p) {
      case part::assembly:
        assembly_ = Attribute(attributes, "name");
        break;
      case part::test:
        beginTest(attributes);
        break;
      case part::error: {
        // An error names what failed: a fixture's class, or the assembly.
        std::string_view what = Attribute(attributes, "name");
        if (what.empty()) what = Attribute(attributes, "type");
        if (what.empty()) what = assembly_;
        error_ = std::string(what) + ": ";
        clearTexts();
        break;
      }
      default:
        break;
    }
    return base::Error();
  }

  void end() override {
    const part closed = open_.back();
    open_.pop_back();
    if (closed == part::test) {
      endTest();
    } else if (closed == part::error) {
      report::AppendLines(error_, message_);
      report::AppendLines(error_, stackTrace_);
      while (error_.ends_with('\n')) error_.pop_back();
      report_.Errors.push_back(std::move(error_));
    }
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

  report::Report finish() { return std::move(report_); }

 private:
  bool qualify_;
  std::vector<part> open_;
  report::Report report_;
  std::string assembly_;
  report::Result case_;
  std::string error_, message_, stackTrace_, output_;

  void clearTexts() {
    message_.clear();
    stackTrace_.clear();
    output_.clear();
  }

  // The name is the test's display name, "Ns.Class.Method(x: 1)" unless the
  // run was told to show methods alone; type is its class.
  void beginTest(std::span<const xml::XMLAttribute> attributes) {
    case_ = report::Result{};
    const std::string_view name = Attribute(attributes, "name");
    const std::string_view type = Attribute(attributes, "type");
    const bool prefixed =
        !type.empty() && name.size() > type.size() && name.starts_with(type) && name[type.size()] == '.';
    if (qualify_ && !prefixed && !type.empty()) case_.Identifier.append(type).append(".");
    case_.Identifier.append(!qualify_ && prefixed ? name.substr(type.size() + 1) : name);
    case_.Status = statusOf(Attribute(attributes, "result"));
    case_.DurationMS = report::DurationMS(Attribute(attributes, "time"));
    clearTexts();
  }

  void endTest() {
    if (case_.Status == report::kFailed) {
      report::AppendLines(case_.Output, message_);
      report::AppendLines(case_.Output, stackTrace_);
      report::AppendSection(case_.Output, "output", output_);
      report::Location at = report::StackTraceLocation(stackTrace_);
      case_.File = std::move(at.File);
      case_.Line = at.Line;
    }
    report_.Results.push_back(std::move(case_));
  }
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  reportBuilder builder(qualify);
  if (base::Error e = xml::ReadXML(in, builder)) return e;
  return builder.finish();
}

}  // namespace xunit
