/*
 * Builds synthetic test reports as one in-memory string per call. Each generator appends whole
 * units (packages or suites) until the string reaches the requested size, so the result overshoots
 * it somewhat. Names, outcomes and log text come from draws on a generator local to the call, so
 * adding, dropping or reordering a draw changes what follows it in the report. The two helpers
 * write the JSON lines of the event stream; the text and XML reports append their pieces directly.
 */
#include "reports.h"

#include "generator.h"

#include <cstdint>
#include <string_view>

namespace bench {

namespace {

// One test2json line.
void event(std::string& out, std::string_view action, std::string_view pkg, std::string_view test,
           std::string_view extra = {}) {
  // Values go in unescaped, so callers must pass text that is already valid inside a JSON string.
  out += R"({"Time":"2024-05-02T10:00:00.123456789+02:00","Action":")";
  out.append(action).append(R"(","Package":")").append(pkg).append("\"");
  if (!test.empty()) out.append(R"(,"Test":")").append(test).append("\"");
  out.append(extra).append("}\n");
}

// A line break in text must arrive as a backslash and an n, since a raw one would split the event
// over two lines.
void outputEvent(std::string& out, std::string_view pkg, std::string_view test, std::string_view text,
                 bool frame = false) {
  // Starts with a comma because event puts it straight after the last field, before the closing
  // brace.
  std::string extra = R"(,"Output":")";
  extra.append(text).append("\"");
  if (frame) extra += R"(,"OutputType":"frame")";
  event(out, "output", pkg, test, extra);
}

}  // namespace

std::string GoJSONReport(size_t bytes) {
  random rnd;
  std::string out;
  out.reserve(bytes + 4096);
  for (int p = 0; out.size() < bytes; ++p) {
    // The words repeat every eight packages; the appended number keeps the names distinct.
    const std::string pkg = "example.com/service/internal/" + std::string(kWords[p % 8]) + std::to_string(p);
    event(out, "start", pkg, "");
    bool failed = false;
    // The size is checked before each test too, so a package may stop short of 40 tests, even at
    // none, but still gets its closing events.
    for (int t = 0; t < 40 && out.size() < bytes; ++t) {
      const std::string test = "Test" + std::string(kWords[rnd.next(8)]) + "Case" + std::to_string(t);
      const int subtests = rnd.chance(30) ? 1 + static_cast<int>(rnd.next(4)) : 0;
      const bool fail = rnd.chance(3);
      event(out, "run", pkg, test);
      outputEvent(out, pkg, test, "=== RUN   " + test + "\\n", true);
      for (int s = 0; s < subtests; ++s) {
        const std::string sub = test + "/input_" + std::to_string(s);
        event(out, "run", pkg, sub);
        outputEvent(out, pkg, sub, "=== RUN   " + sub + "\\n", true);
        // Escaped twice: the stream holds \"value\" and \t, which a JSON parser turns into plain
        // quotes and a tab.
        outputEvent(out, pkg, sub, "    " + std::string(kWords[s % 8]) + "_test.go:42: checking \\\"value\\\"\\tok\\n");
        outputEvent(out, pkg, sub, "    --- PASS: " + sub + " (0.00s)\\n", true);
        event(out, "pass", pkg, sub, R"(,"Elapsed":0)");
      }
      const int lines = 1 + static_cast<int>(rnd.next(4));
      for (int l = 0; l < lines; ++l) {
        outputEvent(out, pkg, test, "    handler_test.go:" + std::to_string(100 + l) + ": request " +
                                        std::to_string(rnd.next(100000)) + " served in caf\\u00e9 mode\\n");
      }
      if (fail) {
        failed = true;
        outputEvent(out, pkg, test, "    handler_test.go:57: got 404, want 200\\n");
        outputEvent(out, pkg, test, "--- FAIL: " + test + " (0.01s)\\n", true);
        event(out, "fail", pkg, test, R"(,"Elapsed":)" + seconds(rnd));
      } else {
        outputEvent(out, pkg, test, "--- PASS: " + test + " (0.00s)\\n", true);
        event(out, "pass", pkg, test, R"(,"Elapsed":)" + seconds(rnd));
      }
    }
    // An empty test name leaves out the Test field, which makes this and the next two events the
    // package's own.
    outputEvent(out, pkg, "", failed ? "FAIL\\n" : "PASS\\n");
    outputEvent(out, pkg, "", (failed ? "FAIL\\t" : "ok  \\t") + pkg + "\\t0.123s\\n");
    event(out, failed ? "fail" : "pass", pkg, "", R"(,"Elapsed":0.123)");
  }
  return out;
}

std::string GoTextReport(size_t bytes) {
  random rnd;
  std::string out;
  out.reserve(bytes + 4096);
  for (int p = 0; out.size() < bytes; ++p) {
    const std::string pkg = "example.com/service/internal/" + std::string(kWords[p % 8]) + std::to_string(p);
    bool failed = false;
    for (int t = 0; t < 40 && out.size() < bytes; ++t) {
      const std::string test = "Test" + std::string(kWords[rnd.next(8)]) + "Case" + std::to_string(t);
      out += "=== RUN   " + test + "\n";
      // No subtests are drawn here, so the tests differ from those of the JSON stream.
      const int lines = 1 + static_cast<int>(rnd.next(4));
      for (int l = 0; l < lines; ++l) {
        out += "    handler_test.go:" + std::to_string(100 + l) + ": request " + std::to_string(rnd.next(100000)) +
               " served in café mode\n";
      }
      if (rnd.chance(3)) {
        failed = true;
        out += "    handler_test.go:57: got 404, want 200\n--- FAIL: " + test + " (0.01s)\n";
      } else {
        out += "--- PASS: " + test + " (" + seconds(rnd) + "s)\n";
      }
    }
    // The + binds tighter than the ?:, so each branch is a complete package ending.
    out += failed ? "FAIL\nexit status 1\nFAIL\t" + pkg + "\t0.123s\n" : "PASS\nok  \t" + pkg + "\t0.123s\n";
  }
  return out;
}

std::string JUnitReport(size_t bytes) {
  random rnd;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"all\" time=\"12.5\">\n";
  out.reserve(bytes + 4096);
  // Checked only between suites, so each suite is complete; a size smaller than the header gives
  // an empty root.
  for (int s = 0; out.size() < bytes; ++s) {
    const std::string cls = "com.acme.service." + std::string(kWords[s % 8]) + ".Handler" + std::to_string(s) + "Test";
    out += "  <testsuite name=\"" + cls + "\" tests=\"50\" failures=\"1\" errors=\"0\" skipped=\"1\" time=\"1.25\">\n";
    out += "    <properties>\n      <property name=\"java.version\" value=\"17.0.2\"/>\n    </properties>\n";
    for (int t = 0; t < 50; ++t) {
      const std::string name = "test" + std::string(kWords[rnd.next(8)]) + "ReturnsExpectedValue" + std::to_string(t);
      // The tag stays open here, and each branch below closes it in its own way.
      out += "    <testcase name=\"" + name + "\" classname=\"" + cls + "\" time=\"" + seconds(rnd) + "\"";
      if (rnd.chance(3)) {
        out += ">\n      <failure message=\"expected:&lt;200&gt; but was:&lt;404&gt;\" "
               "type=\"org.opentest4j.AssertionFailedError\">"
               "org.opentest4j.AssertionFailedError: expected:&lt;200&gt; but was:&lt;404&gt;\n";
        for (int f = 0; f < 8; ++f) {
          out += "\tat " + cls + "." + name + "(" + std::string(kWords[f]) + "Test.java:" + std::to_string(20 + f) + ")\n";
        }
        out += "</failure>\n      <system-out><![CDATA[request served in café mode]]></system-out>\n    </testcase>\n";
      } else if (rnd.chance(2)) {
        out += ">\n      <skipped message=\"not on this platform\"/>\n    </testcase>\n";
      } else {
        out += "/>\n";
      }
    }
    out += "    <system-out>suite " + std::to_string(s) + " done</system-out>\n  </testsuite>\n";
  }
  // Added after the size check, so the root is closed whatever the size.
  out += "</testsuites>\n";
  return out;
}

}  // namespace bench
