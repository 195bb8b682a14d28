/*
 * Feeds small JUnit XML documents through the parser and compares the resulting report with
 * literal expected values. A document goes in whole, through ParseDocument, or through Parse with
 * a reader, which lets a test choose how the bytes arrive. Helpers cover the common case where
 * parsing must succeed, while tests that expect an error call the parser directly and look at its
 * result. The expectations pin down result order, identifier style, output text, durations,
 * locations and exact error messages, so a change to any of these in the parser shows up here.
 */
#include "ingest/junit/junit.h"

#include <gtest/gtest.h>

#include "ingest/report/testing.h"

#include <algorithm>
#include <string>

namespace junit {
namespace {

// A failed parse is recorded with a non-fatal EXPECT and yields an empty report, so the calling
// test carries on. Tests that index Results therefore assert its size first.
report::Report parse(std::string_view document, bool qualify = true) {
  base::Result<report::Report> r = ParseDocument(std::string(document), qualify);
  EXPECT_TRUE(r.ok()) << r.error().Message();
  return r.ok() ? *r : report::Report{};
}

// Keeps the report's order, so a comparison checks both the naming and the ordering of results.
std::vector<std::string> identifiers(const report::Report& r) {
  std::vector<std::string> out;
  for (const report::Result& result : r.Results) out.push_back(result.Identifier);
  return out;
}

// A Maven Surefire report: one suite as the root, failures with stack
// traces, a skipped test and captured streams.
constexpr std::string_view kSurefire = R"(<?xml version="1.0" encoding="UTF-8"?>
<testsuite xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" name="com.acme.CalcTest" time="0.05" tests="5" errors="1" skipped="1" failures="1">
  <properties>
    <property name="java.version" value="17.0.2"/>
  </properties>
  <testcase name="testAdd" classname="com.acme.CalcTest" time="0.012"/>
  <testcase name="testDiv" classname="com.acme.CalcTest" time="0.003">
    <failure message="expected:&lt;2&gt; but was:&lt;0&gt;" type="org.opentest4j.AssertionFailedError"><![CDATA[org.opentest4j.AssertionFailedError: expected:<2> but was:<0>
	at com.acme.CalcTest.testDiv(CalcTest.java:21)
]]></failure>
    <system-out><![CDATA[ hello 
]]></system-out>
    <system-err>warning: slow disk</system-err>
  </testcase>
  <testcase name="testParse" classname="com.acme.CalcTest" time="1,234.5">
    <error message="NumberFormatException" type="java.lang.NumberFormatException">
at com.acme.Calc.parse(Calc.java:40)
</error>
  </testcase>
  <testcase name="testLater" classname="com.acme.CalcTest" time="0">
    <skipped message="not yet"/>
  </testcase>
  <testcase name="testFlaky" classname="com.acme.CalcTest">
    <skipped/>
    <failure message="timeout"/>
  </testcase>
</testsuite>
)";

TEST(Parse, ASuiteRootWithFailuresErrorsAndSkips) {
  const report::Report r = parse(kSurefire);
  // In testDiv the decoded message already occurs in the CDATA body, so it is not printed twice;
  // testParse's message is missing from its body and comes first. The duration "1,234.5" is
  // expected to give 0, not an error. A failure outranks a skip, so testFlaky, which has both, is
  // failed.
  EXPECT_EQ(r.Results, (std::vector<report::Result>{
                           {"com.acme.CalcTest.testAdd", "passed", "", 12},
                           {"com.acme.CalcTest.testDiv", "failed",
                            "org.opentest4j.AssertionFailedError: expected:<2> but was:<0>\n"
                            "\tat com.acme.CalcTest.testDiv(CalcTest.java:21)\n"
                            "--- stdout ---\nhello\n"
                            "--- stderr ---\nwarning: slow disk\n",
                            3},
                           {"com.acme.CalcTest.testParse", "failed",
                            "NumberFormatException\nat com.acme.Calc.parse(Calc.java:40)\n", 0},
                           {"com.acme.CalcTest.testLater", "skipped", "", 0},
                           {"com.acme.CalcTest.testFlaky", "failed", "timeout\n", 0},
                       }));
  EXPECT_TRUE(r.Errors.empty());
}

TEST(Parse, SuitesAreWalkedDepthFirstWithTheirOwnCasesFirst) {
  // A pytest-style testsuites root, with nested suites as some runners write them.
  constexpr std::string_view kNested = R"(<testsuites name="all">
  <testsuite name="a">
    <testsuite name="a.inner"><testcase name="a2" classname="A"/></testsuite>
    <testcase name="a1" classname="A"/>
    <properties><testcase name="not-a-case"/></properties>
  </testsuite>
  <testsuite name="b"><testcase name="b1" classname="B"/></testsuite>
  <testcase name="root" classname="R"/>
</testsuites>)";
  // Suites are numbered as they open: the root 0, a 1, a.inner 2, b 3. The cases end in the order
  // a2, a1, b1, root, with suite numbers 2, 1, 3, 0, and the stable sort by number gives the
  // expected order. The testcase under properties has no suite as its direct parent and is
  // dropped.
  EXPECT_EQ(identifiers(parse(kNested)), (std::vector<std::string>{"R.root", "A.a1", "A.a2", "B.b1"}));
}

TEST(Parse, IdentifierStyles) {
  constexpr std::string_view kCases = R"(<testsuite>
  <testcase name="testAdd" classname="com.acme.CalcTest"/>
  <testcase name="same" classname="same"/>
  <testcase name="bare"/>
  <testcase name="tests/test_calc.py::test_add" classname="tests.test_calc"/>
</testsuite>)";
  // The class name is prefixed only when it is present and differs from the test name, so "same"
  // is not turned into "same.same" and "bare" gets no leading dot.
  EXPECT_EQ(identifiers(parse(kCases)), (std::vector<std::string>{"com.acme.CalcTest.testAdd", "same", "bare",
                                                                    "tests.test_calc.tests/test_calc.py::test_add"}));
  // Without qualifying, the class name is ignored and the name attribute stands alone.
  EXPECT_EQ(identifiers(parse(kCases, false)),
            (std::vector<std::string>{"testAdd", "same", "bare", "tests/test_calc.py::test_add"}));
}

TEST(Parse, FailureMessageIsShownOnlyWhenTheBodyLacksIt) {
  const report::Report r = parse(R"(<testsuite><testcase name="t">
<failure message="expected 2">

expected 2, got 3
  at t.go:5

</failure>
<failure message="second">body only</failure>
<failure message="multi
line">multi
line and more</failure>
<error message="" type="Crash"/>
<system-out>   </system-out>
</testcase></testsuite>)");
  ASSERT_EQ(r.Results.size(), 1u);
  // The first message is found inside "expected 2, got 3" and is left out, and the blank lines
  // around that body go too. The third message matches only if the line break in the attribute
  // survives reading; turned into a space, it would be printed as an extra line. The empty error
  // and the blank system-out add nothing.
  EXPECT_EQ(r.Results[0].Output,
            "expected 2, got 3\n  at t.go:5\n"
            "second\nbody only\n"
            "multi\nline and more\n");
}

TEST(Parse, ByteOrderMarkNamespacesAndWindowsLineEnds) {
  const report::Report r = parse(
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"
      "<!-- produced by a runner -->\r\n"
      "<j:testsuites xmlns:j=\"urn:junit\"><j:testsuite>"
      "<j:testcase j:name=\"t\" time=\"2.5\"><j:failure>line1\r\nline2</j:failure></j:testcase>"
      "</j:testsuite></j:testsuites>");
  // Elements and attributes are matched without their prefix, so j:name supplies the identifier.
  // The CRLF inside the failure becomes a single line feed.
  EXPECT_EQ(r.Results, (std::vector<report::Result>{{"t", "failed", "line1\nline2\n", 2500}}));
}

TEST(Parse, DocumentsWithoutCasesGiveAnEmptyReport) {
  EXPECT_TRUE(parse("<testsuites/>").Results.empty());
  EXPECT_TRUE(parse("<testsuite name=\"empty\" tests=\"0\"></testsuite>").Results.empty());
}

TEST(Parse, RejectsOtherRootsAndMalformedDocuments) {
  // The first two errors come from the builder's check of the root element, which names it without
  // its prefix. The others come from the XML reader and carry a byte offset: in the mismatched
  // tags case, 11 bytes of testsuite and 19 of testcase put the closing tag at byte 30.
  const struct {
    std::string_view document, error;
  } cases[] = {
      {"<html><body/></html>", "root element is <html>, want <testsuites> or <testsuite>"},
      {"<x:report xmlns:x=\"u\"/>", "root element is <report>, want <testsuites> or <testsuite>"},
      {"", "XML syntax error at byte 0: no document element found"},
      {"<testsuite><testcase name=\"a\"></testsuite>", "XML syntax error at byte 30: start-end tags mismatch"},
      {"<testsuite><testcase name=\"a></testsuite>", "XML syntax error at byte 29: error parsing element attribute"},
      {"<testsuite><testcase name=a/>", "XML syntax error at byte 21: error parsing element attribute"},
      {"<testsuite><1/>", "XML syntax error at byte 12: error parsing start element tag"},
      {"<testsuite>", "XML syntax error at byte 11: unexpected end of data"},
      {"<testsuite><![CDATA[x", "XML syntax error at byte 11: unexpected end of data"},
      {"</testsuite>", "XML syntax error at byte 0: start-end tags mismatch"},
  };
  for (const auto& c : cases) {
    base::Result<report::Report> r = ParseDocument(std::string(c.document), true);
    ASSERT_FALSE(r.ok()) << c.document;
    EXPECT_EQ(r.error().Message(), c.error) << c.document;
  }
}

TEST(Parse, EntitiesOfADocumentTypeAreNotExpanded) {
  // The classic entity bomb: expanded it would be gigabytes of text.
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    bomb += " <!ENTITY lol" + std::to_string(i) + " \"";
    // Each entity refers ten times to the one before it, and the first to the unnumbered lol.
    // Expanding lol9 would give 10^9 copies of three bytes.
    for (int k = 0; k < 10; ++k) bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    bomb += "\">\n";
  }
  bomb += "]>\n<testsuite><testcase name=\"t\"><failure message=\"&lol9;\">&lol9;</failure></testcase></testsuite>";
  const report::Report r = parse(bomb);
  ASSERT_EQ(r.Results.size(), 1u);
  // The reference stays as literal text in both message and body, so the body contains the message
  // and it is printed once.
  EXPECT_EQ(r.Results[0].Output, "&lol9;\n");
}

TEST(Parse, DeeplyNestedSuitesDoNotExhaustTheStack) {
  // Deep enough that a parser recursing once per element would risk running out of stack; the
  // builder keeps its open elements in a vector instead.
  constexpr int kDepth = 200000;
  std::string document;
  for (int i = 0; i < kDepth; ++i) document += "<testsuite>";
  document += "<testcase name=\"deep\"/>";
  for (int i = 0; i < kDepth; ++i) document += "</testsuite>";
  EXPECT_EQ(identifiers(parse(document)), std::vector<std::string>{"deep"});

  std::string elements;
  for (int i = 0; i < kDepth; ++i) elements += "<x>";
  // None of these elements is closed, so the parse has to fail and unwind with all of them still
  // open.
  base::Result<report::Report> r = ParseDocument("<testsuite>" + elements, true);
  EXPECT_FALSE(r.ok());

  // Deep content inside a test case is freed along with it.
  std::string closing;
  for (int i = 0; i < kDepth; ++i) closing += "</x>";
  // Text belongs to the innermost open element. By the time "boom" arrives every x has closed and
  // the failure is innermost again, so it lands in the failure's body.
  const report::Report inside =
      parse("<testsuite><testcase name=\"t\"><failure>" + elements + closing + "boom</failure></testcase></testsuite>");
  ASSERT_EQ(inside.Results.size(), 1u);
  EXPECT_EQ(inside.Results[0].Output, "boom\n");
}

// Hands out its text a few bytes at a time, as a pipe may.
class trickle final : public base::Reader {
 public:
  // Holds only a view, so the text must outlive the reader.
  trickle(std::string_view text, size_t piece) : text_(text), piece_(piece) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    // Bounded by the caller's buffer as well as the piece size; once the text is used up this is
    // 0, which marks the end of input.
    const size_t n = std::min({size, piece_, text_.size()});
    text_.copy(buf, n);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
  size_t piece_;
};

TEST(Parse, InputInSmallPiecesGivesTheSameReport) {
  // Line ends, references and markup split at every possible point.
  const std::string document = std::string(kSurefire) +
                               "<!-- trailing comment --> and text after the root, ignored <x";
  const report::Report whole = parse(kSurefire);
  for (const size_t piece : {1, 2, 3, 7}) {
    // Reading consumes the text, so each piece size needs a fresh reader.
    trickle in(document, piece);
    base::Result<report::Report> r = Parse(in, true);
    ASSERT_TRUE(r.ok()) << piece << ": " << r.error().Message();
    EXPECT_EQ(r->Results, whole.Results) << piece;
  }
  // With one byte per read, the CR and LF of a line end arrive separately and must still give one
  // line feed. References are decoded in ordinary text, but the &amp; inside CDATA stays as
  // written.
  const std::string crlf = "<testsuite><testcase name=\"t\"><failure message=\"a&amp;b\">x&#x263A;&lt;\r\n"
                           "y<![CDATA[\r\n&amp;]]></failure></testcase></testsuite>";
  trickle in(crlf, 1);
  base::Result<report::Report> r = Parse(in, true);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_EQ(r->Results[0].Output, "a&b\nx\u263A<\ny\n&amp;\n");
}

TEST(Parse, ReadsFromAReader) {
  base::StringReader in{"<testsuite><testcase name=\"a\" classname=\"C\" time=\"0.5\"/></testsuite>"};
  base::Result<report::Report> r = Parse(in, true);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  ASSERT_EQ(r->Results.size(), 1u);
  EXPECT_EQ(r->Results[0].Identifier, "C.a");
  EXPECT_EQ(r->Results[0].DurationMS, 500);
}

// Surefire with rerunFailingTestsCount: a test that passed on a rerun
// keeps its failures as flakyFailure, one that never passed as
// rerunFailure after its failure.
TEST(Parse, RerunElementsAreAttemptsOfTheirTestCase) {
  const report::Report r = parse(R"xml(<testsuite name="com.acme.RetryTest">
  <testcase name="testFlaky" classname="com.acme.RetryTest" time="0.02" file="RetryTest.java" line="12">
    <flakyFailure message="timeout" type="java.util.concurrent.TimeoutException">
      <stackTrace>java.util.concurrent.TimeoutException: timeout
	at com.acme.RetryTest.testFlaky(RetryTest.java:14)</stackTrace>
      <system-out>first try</system-out>
    </flakyFailure>
  </testcase>
  <testcase name="testBroken" classname="com.acme.RetryTest" time="0.01">
    <failure message="no">first</failure>
    <rerunFailure message="no"><stackTrace>second</stackTrace></rerunFailure>
  </testcase>
</testsuite>)xml");
  // An attempt carries no time of its own, so its duration is 0; the case's 0.02 seconds go to the
  // final passed result as 20 ms.
  report::Result flaky{"com.acme.RetryTest.testFlaky", "failed",
                       "java.util.concurrent.TimeoutException: timeout\n"
                       "\tat com.acme.RetryTest.testFlaky(RetryTest.java:14)\n--- stdout ---\nfirst try\n",
                       0};
  report::Result passed{"com.acme.RetryTest.testFlaky", "passed", "", 20};
  // Both results point at the location of their test case. A passing case gets one here because it
  // has attempts; without them it would be left unset.
  for (report::Result* x : {&flaky, &passed}) {
    x->Where = 1;
  }
  // The flaky attempt comes before the pass and the rerun after the first failure, which is the
  // order they ran in.
  EXPECT_EQ(r.Results, (std::vector<report::Result>{
                           flaky,
                           passed,
                           {"com.acme.RetryTest.testBroken", "failed", "no\nfirst\n", 10},
                           {"com.acme.RetryTest.testBroken", "failed", "no\nsecond\n", 0},
                       }));
  // testBroken names no file, so it adds no entry although it failed.
  EXPECT_EQ(r.Locations, (std::vector<report::Location>{{"RetryTest.java", 12}}));
}

}  // namespace
}  // namespace junit
