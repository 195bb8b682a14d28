/*
 * Holds one static table that ties each report format's name to its help texts, detection hints
 * and parser, with the lookups over it. A caller finds a row by name or walks them all, then uses
 * the row's parse pointer. The row for "auto" has none, so a concrete format must be settled on
 * before anything can be parsed. The name list and the unknown-name error are built from the same
 * rows, so a new row reaches both.
 */
#include "ingest/formats.h"

#include "base/text.h"
#include "ingest/cucumber/cucumber.h"
#include "ingest/gotest/gotest.h"
#include "ingest/junit/junit.h"
#include "ingest/nunit/nunit.h"
#include "ingest/tap/tap.h"
#include "ingest/trx/trx.h"
#include "ingest/xunit/xunit.h"

namespace ingest {
namespace {

using B = Beginning;

// Detection asks the rows in this order, so a row that falls back comes
// after those it must not shadow.
constexpr ReportFormat kTable[] = {
    {report::kAuto, "detect the format from the report's beginning", B::requested, {}, false, false, "", "", nullptr},
    {report::kGoJSON, "`go test -json`", B::jsonObject, {}, false, true, "package/path.TestName, subtests as TestName/sub",
     "TestName, TestName/sub", gotest::ParseJSON},
    {report::kGoText, "`go test` and `go test -v`", B::plainText, {}, true, false,
     "package/path.TestName (TestName alone without a package line after it)", "TestName", gotest::ParseText},
    {report::kJUnit, "JUnit XML: Surefire, Gradle, pytest, jest-junit and most other runners", B::xmlRoot,
     {"testsuites", "testsuite"}, true, false, "classname.name (the name alone when the two are equal)", "name",
     junit::Parse},
    {report::kTRX, ".NET TRX (`dotnet test --logger trx`)", B::xmlRoot, {"TestRun", {}}, false, false,
     "Ns.Class.TestName, the class from the test method (the test name alone when it begins with its class)",
     "the test name without its class", trx::Parse},
    {report::kNUnit3, "NUnit 3 XML (`--result`)", B::xmlRoot, {"test-run", {}}, false, false,
     "the test case's fullname, Ns.Class.Method(args)", "its name, Method(args)", nunit::Parse},
    {report::kXUnit2, "xUnit.net v2 XML (`-xml`)", B::xmlRoot, {"assemblies", {}}, false, false,
     "the display name, Ns.Class.Method(args), with the class added when it lacks it",
     "the display name without its class", xunit::Parse},
    {report::kCucumber, "Cucumber JSON (`--format json`)", B::jsonArray, {}, false, false,
     "Feature name.Scenario name, the rows of a Scenario Outline with (line N) after it",
     "Scenario name, (line N) likewise", cucumber::Parse},
    {report::kTAP, "TAP 13 and 14: bats, node's test runner, Test::More", B::tapLine, {}, false, false,
     "the description (test N without one), a subtest's as parent/description", "the same", tap::Parse},
};

}  // namespace

// The span views static storage, so pointers to its rows stay valid for the whole run.
std::span<const ReportFormat> Formats() { return kTable; }

// Compares whole names, case included, so a prefix finds nothing. "auto" does find a row, one
// whose parse is null and must not be called.
const ReportFormat* FindFormat(std::string_view name) {
  for (const ReportFormat& f : kTable) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::string FormatNames(std::string_view separator, std::string_view lastSeparator) {
  std::string out;
  for (size_t i = 0; i < std::size(kTable); ++i) {
    // Nothing goes before the first name. With nine rows, i = 1 to 7 take separator, and i = 8,
    // where i + 1 is 9, takes lastSeparator.
    if (i > 0) out += i + 1 == std::size(kTable) ? lastSeparator : separator;
    out += kTable[i].name;
  }
  return out;
}

// Passes the same separator twice, so the list is joined by commas to its end, with no "or".
base::Error UnknownFormat(std::string_view name) {
  return base::New("unknown format " + base::Quote(name) + " (use " + FormatNames(", ", ", ") + ")");
}

}  // namespace ingest
