/*
 * Builds synthetic test reports as strings: three .NET XML formats, Cucumber JSON and TAP. Each
 * generator starts its own random source from the same fixed seed, so runs of one build get the
 * same text for the same size. It appends whole classes, features or suites until the text reaches
 * the wanted size, then closes the document, so the result is well formed but somewhat larger than
 * asked. The XML generators share the helpers for class names, method names and stack traces.
 */
#include <string>

#include "generator.h"
#include "reports.h"

namespace bench {
namespace {

// Keep this at 100 or less: NUnit3Report numbers its cases c * 100 + t, and a larger t would run
// into the next class's ids.
constexpr int kTestsPerClass = 50;

// The words repeat after eight classes, but the number keeps each name unique: 9 gives
// "Acme.Service.load.Handler9Tests".
std::string className(int c) {
  return "Acme.Service." + std::string(kWords[c % 8]) + ".Handler" + std::to_string(c) + "Tests";
}

// Takes one draw from rnd for the word; t makes the name unique within its class, whatever word is
// drawn.
std::string methodName(random& rnd, int t) {
  return std::string(kWords[rnd.next(8)]) + "ReturnsExpectedValue" + std::to_string(t);
}

// A .NET stack trace of a failed assertion.
std::string stackTrace(const std::string& cls, const std::string& method) {
  std::string out;
  for (int f = 0; f < 8; ++f) {
    out += "   at " + cls + "." + method + "() in /src/Acme/" + std::string(kWords[f]) + "Tests.cs:line " +
           std::to_string(20 + f) + "\n";
  }
  return out;
}

}  // namespace

// TRX keeps outcomes and class names apart: a result has only the method name, and its definition,
// found by the test id, has the class. Both are written in one pass, the definitions into a string
// of their own that is appended after the last result.
std::string TRXReport(size_t bytes) {
  random rnd;
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<TestRun id=\"1\" name=\"bench\" xmlns=\"http://microsoft.com/schemas/VisualStudio/TeamTest/2010\">\n  <Results>\n";
  out.reserve(bytes + 4096);
  std::string definitions;
  int id = 0;
  // The definitions follow the results; they are counted in the size too.
  for (int c = 0; out.size() + definitions.size() < bytes; ++c) {
    const std::string cls = className(c);
    for (int t = 0; t < kTestsPerClass; ++t, ++id) {
      const std::string method = methodName(rnd, t);
      // The offset keeps the last group at the twelve digits a GUID needs: id 7 gives
      // 100000000007. The id runs on across classes, so no two tests share one.
      const std::string testID = "00000000-0000-4000-8000-" + std::to_string(100000000000 + id);
      // Six drawn digits after "00:00:00.0" make seven decimals: 100000 is 0.01 s and 999999 just
      // under 0.1 s.
      out += "    <UnitTestResult executionId=\"" + testID + "\" testId=\"" + testID + "\" testName=\"" + method +
             "\" computerName=\"build\" duration=\"00:00:00.0" + std::to_string(100000 + rnd.next(900000)) +
             "\" testType=\"13cdc9d9-ddb5-4fa4-a97d-d965ccfc6d4b\" outcome=\"";
      if (rnd.chance(3)) {
        // The message is plain element text here, not CDATA, so its angle brackets have to be
        // escaped.
        out += "Failed\">\n      <Output>\n        <StdOut>request served in café mode</StdOut>\n"
               "        <ErrorInfo>\n          <Message>Assert.AreEqual failed. Expected:&lt;200&gt;. "
               "Actual:&lt;404&gt;.</Message>\n          <StackTrace>" +
               stackTrace(cls, method) + "</StackTrace>\n        </ErrorInfo>\n      </Output>\n    </UnitTestResult>\n";
      } else {
        // Drawn only for tests that did not fail, so about 2% of the remaining 97% are skipped.
        out += rnd.chance(2) ? "NotExecuted\" />\n" : "Passed\" />\n";
      }
      definitions += "    <UnitTest name=\"" + method + "\" storage=\"/src/acme.tests.dll\" id=\"" + testID +
                     "\">\n      <Execution id=\"" + testID + "\" />\n      <TestMethod codeBase=\"/src/Acme.Tests.dll\" "
                     "adapterTypeName=\"executor://mstestadapter/v2\" className=\"" + cls + "\" name=\"" + method +
                     "\" />\n    </UnitTest>\n";
    }
  }
  out += "  </Results>\n  <TestDefinitions>\n" + definitions + "  </TestDefinitions>\n</TestRun>\n";
  return out;
}

// Writes one fixture suite per class inside a single assembly suite. The size is checked between
// fixtures only, so the last one is always complete; a size of zero gives an assembly without
// fixtures.
std::string NUnit3Report(size_t bytes) {
  random rnd;
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<test-run id=\"0\" result=\"Failed\">\n"
                    "  <test-suite type=\"Assembly\" name=\"Acme.Tests.dll\" fullname=\"/src/Acme.Tests.dll\">\n";
  out.reserve(bytes + 4096);
  for (int c = 0; out.size() < bytes; ++c) {
    const std::string cls = className(c);
    out += "    <test-suite type=\"TestFixture\" name=\"Handler" + std::to_string(c) + "Tests\" fullname=\"" + cls +
           "\" classname=\"" + cls + "\">\n";
    for (int t = 0; t < kTestsPerClass; ++t) {
      const std::string method = methodName(rnd, t);
      // Class 2, test 7 gets the id "0-207".
      out += "      <test-case id=\"0-" + std::to_string(c * 100 + t) + "\" name=\"" + method + "\" fullname=\"" + cls +
             "." + method + "\" methodname=\"" + method + "\" classname=\"" + cls + "\" duration=\"" + seconds(rnd) +
             "\" result=\"";
      if (rnd.chance(3)) {
        // CDATA keeps the line break and spacing of the message as they are.
        out += "Failed\">\n        <failure>\n          <message><![CDATA[Expected: 200\n  But was:  404]]></message>\n"
               "          <stack-trace><![CDATA[" +
               stackTrace(cls, method) +
               "]]></stack-trace>\n        </failure>\n        <output><![CDATA[request served in café mode]]></output>\n"
               "      </test-case>\n";
      } else if (rnd.chance(2)) {
        out += "Skipped\" label=\"Ignored\">\n        <reason><message><![CDATA[not on this platform]]></message>"
               "</reason>\n      </test-case>\n";
      } else {
        out += "Passed\" asserts=\"1\" />\n";
      }
    }
    out += "    </test-suite>\n";
  }
  out += "  </test-suite>\n</test-run>\n";
  return out;
}

// Writes one collection per class. Unlike in the other two XML formats, a test's name attribute
// holds the class and the method together.
std::string XUnit2Report(size_t bytes) {
  random rnd;
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<assemblies>\n"
                    "  <assembly name=\"/src/Acme.Tests.dll\" test-framework=\"xUnit.net 2.5.3.0\">\n";
  out.reserve(bytes + 4096);
  for (int c = 0; out.size() < bytes; ++c) {
    const std::string cls = className(c);
    out += "    <collection name=\"Test collection for " + cls + "\" time=\"1.25\">\n";
    for (int t = 0; t < kTestsPerClass; ++t) {
      const std::string method = methodName(rnd, t);
      out += "      <test name=\"" + cls + "." + method + "\" type=\"" + cls + "\" method=\"" + method + "\" time=\"" +
             seconds(rnd) + "\" result=\"";
      if (rnd.chance(3)) {
        out += "Fail\">\n        <output><![CDATA[request served in café mode]]></output>\n"
               "        <failure exception-type=\"Xunit.Sdk.EqualException\">\n          <message><![CDATA[Assert.Equal() "
               "Failure\nExpected: 200\nActual:   404]]></message>\n          <stack-trace><![CDATA[" +
               stackTrace(cls, method) + "]]></stack-trace>\n        </failure>\n      </test>\n";
      } else if (rnd.chance(2)) {
        out += "Skip\">\n        <reason><![CDATA[not on this platform]]></reason>\n      </test>\n";
      } else {
        out += "Pass\" />\n";
      }
    }
    out += "    </collection>\n";
  }
  out += "  </assembly>\n</assemblies>\n";
  return out;
}

// Writes one array of features, each with 20 scenarios of five steps. Commas go before every item
// but the first, since JSON allows none after the last; with no features the array is still valid.
std::string CucumberReport(size_t bytes) {
  random rnd;
  std::string out = "[\n";
  out.reserve(bytes + 4096);
  for (int f = 0; out.size() < bytes; ++f) {
    if (f > 0) out += ",\n";
    const std::string feature = "Handling " + std::string(kWords[f % 8]) + " requests " + std::to_string(f);
    out += "  {\"description\": \"\", \"elements\": [\n";
    for (int s = 0; s < 20; ++s) {
      if (s > 0) out += ",\n";
      // Decided once per scenario, before its steps, because the outcome of steps 3 and 4 depends
      // on it.
      const bool fail = rnd.chance(3);
      out += "    {\"id\": \"feature-" + std::to_string(f) + ";scenario-" + std::to_string(s) +
             "\", \"keyword\": \"Scenario\", \"line\": " + std::to_string(3 + s * 6) + ", \"name\": \"a " +
             std::string(kWords[rnd.next(8)]) + " request " + std::to_string(s) + "\", \"steps\": [\n";
      for (int st = 0; st < 5; ++st) {
        if (st > 0) out += ",\n";
        // In a failing scenario steps 0 to 2 pass, step 3 fails and step 4 is skipped, as nothing
        // runs after a failure.
        const bool failed = fail && st == 3;
        out += "      {\"arguments\": [], \"keyword\": \"" + std::string(st == 0 ? "Given " : st < 3 ? "When " : "Then ") +
               "\", \"line\": " + std::to_string(4 + s * 6 + st) + ", \"name\": \"the handler " +
               std::string(kWords[st]) + "s the request\", \"match\": {\"location\": \"features/steps.js:" +
               std::to_string(10 + st) + "\"}, \"result\": {\"status\": \"" +
               (failed ? "failed" : fail && st > 3 ? "skipped" : "passed") + "\", \"duration\": " +
               std::to_string(100000 + rnd.next(9000000));
        if (failed) {
          out += ", \"error_message\": \"AssertionError [ERR_ASSERTION]: 404 == 200\\n    at World.<anonymous> "
                 "(features/steps.js:13:10)\\n    at async Promise.all (index 0)\"";
        }
        // Closes the result, then the step.
        out += "}}";
      }
      out += "\n    ], \"tags\": [], \"type\": \"scenario\"}";
    }
    out += "\n  ], \"id\": \"feature-" + std::to_string(f) + "\", \"keyword\": \"Feature\", \"line\": 1, \"name\": \"" +
           feature + "\", \"tags\": [], \"uri\": \"features/f" + std::to_string(f) + ".feature\"}";
  }
  out += "\n]\n";
  return out;
}

// Writes suites of 20 subtests each. A subtest is indented by four spaces, and its suite's own
// result line comes after it, since that line depends on all 20.
std::string TAPReport(size_t bytes) {
  random rnd;
  std::string out = "TAP version 13\n";
  out.reserve(bytes + 4096);
  // Declared outside the loop because the closing plan needs the number of suites written.
  int top = 0;
  for (; out.size() < bytes; ++top) {
    const std::string suite = "handler " + std::string(kWords[top % 8]) + " " + std::to_string(top);
    out += "# Subtest: " + suite + "\n";
    bool failed = false;
    for (int t = 1; t <= 20; ++t) {
      const std::string name = std::string(kWords[rnd.next(8)]) + " returns the expected value " + std::to_string(t);
      out += "    # Subtest: " + name + "\n";
      if (rnd.chance(3)) {
        // One failed subtest is enough to make the whole suite "not ok".
        failed = true;
        out += "    not ok " + std::to_string(t) + " - " + name +
               "\n      ---\n      duration_ms: 0.7\n      location: '/src/handler.test.js:" + std::to_string(t * 5) +
               ":11'\n      failureType: 'testCodeFailure'\n      error: |-\n        Expected values to be strictly "
               "equal:\n\n        404 !== 200\n\n      code: 'ERR_ASSERTION'\n      stack: |-\n"
               "        TestContext.<anonymous> (/src/handler.test.js:5:44)\n"
               "        Test.runInAsyncScope (node:async_hooks:206:9)\n      ...\n";
      } else {
        out += "    ok " + std::to_string(t) + " - " + name + (rnd.chance(2) ? " # SKIP not on this platform" : "") +
               "\n      ---\n      duration_ms: " + seconds(rnd) + "\n      ...\n";
      }
    }
    // The subtests' plan is indented like them and closes their block. TAP numbers from 1, so
    // suite 0 is reported as test 1.
    out += "    1..20\n" + std::string(failed ? "not ok " : "ok ") + std::to_string(top + 1) + " - " + suite +
           "\n  ---\n  duration_ms: 12.5\n  type: 'suite'\n  ...\n";
  }
  // The plan counts the top-level suites only, while the total counts each suite along with its 20
  // subtests: 3 suites give "1..3" and 63 tests.
  out += "1.." + std::to_string(top) + "\n# tests " + std::to_string(top * 21) + "\n";
  return out;
}

}  // namespace bench
