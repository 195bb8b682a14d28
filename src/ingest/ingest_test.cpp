/*
 * Drives the entry point from outside: Detect on whole inputs, and Parse through readers that
 * deliver the same bytes in one go, in pieces or up to a failure. Parse chooses a parser by name
 * or by detection, and in the second case the bytes that detection consumed must reach the parser
 * again. The tests therefore look at the chosen format, the parsed results and the error text
 * together. The last part checks how long output is cut to kMaxOutput.
 */
#include "ingest/ingest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ingest {
namespace {

// The reader lives only for the duration of the call, so the returned Parsed has to own all it
// holds.
base::Result<Parsed> parse(std::string input, std::string_view format, std::string_view style = "package") {
  base::StringReader in{std::move(input)};
  return Parse(in, format, style);
}

// Hands out its text a few bytes at a time (one by default), then ends or
// fails.
class trickleReader final : public base::Reader {
 public:
  // `text` is only viewed and must outlive the reader. `piece` must be above zero, or Read reports
  // the end while text is left.
  trickleReader(std::string_view text, bool fail, size_t piece = 1) : text_(text), fail_(fail), piece_(piece) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    // Spelling out the Result gives both arms of the conditional a common type.
    if (text_.empty()) return fail_ ? error : base::Result<size_t>(size_t{0});
    const size_t n = std::min({size, piece_, text_.size()});
    std::copy_n(text_.data(), n, buf);
    text_.remove_prefix(n);
    return n;
  }
  // A public member, so that a test can ask with Is whether this very error came back.
  const base::Error error = base::New("input/output error");

 private:
  std::string_view text_;
  bool fail_;
  size_t piece_;
};

// Blanks, tabs, line ends and a complete byte order mark are skipped before the deciding byte. A
// vertical tab is not, so "\v{" is plain text, and so is a byte order mark cut short. Input with
// nothing significant in it falls back to go-text.
TEST(Detect, LooksAtTheFirstSignificantByte) {
  const struct {
    std::string_view input, format;
  } cases[] = {
      {"", "go-text"},
      {" \t\r\n", "go-text"},
      {"\xEF\xBB\xBF{\"Action\":\"start\"}", "go-json"},
      {"\xEF\xBB\xBF\n\r\n  <testsuites>", "junit"},
      {"<?xml version=\"1.0\"?>", "junit"},
      {"\n{", "go-json"},
      {"=== RUN   TestA", "go-text"},
      {"\xEF\xBB", "go-text"},
      {"\v{", "go-text"},
  };
  for (const auto& c : cases) EXPECT_EQ(Detect(c.input), c.format) << c.input;
}

// The root is searched for past the prolog, comments and a DOCTYPE, where the "<b>" inside an
// entity value must not be taken for it; a namespace prefix is ignored. A "[" means cucumber only
// when an object or the closing bracket follows. For TAP, "ok 1" counts but "okay" does not, and
// neither does "ok" with the blanks and tab of a Go package line.
TEST(Detect, TellsXMLFormatsByTheirRootAndTextFormatsByTheirFirstLine) {
  const struct {
    std::string_view input, format;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- by dotnet -->\n<TestRun xmlns=\"x\">", "trx"},
      {"<!DOCTYPE x [<!ENTITY a \"<b>\">]><test-run id=\"0\">", "nunit3"},
      {"\xEF\xBB\xBF<assemblies>", "xunit2"},
      {"<ns:testsuites xmlns:ns=\"x\">", "junit"},
      {"<html><body>", "junit"},  // its parser names the root it found
      {"<TestRun", "junit"},     // a root cut short is none
      {"[\n  {\"uri\": \"a.feature\"}]", "cucumber"},
      {"[]", "cucumber"},
      {"[1, 2]", "go-text"},
      {"TAP version 14\n1..1\n", "tap"},
      {"1..3\nok 1 adds\n", "tap"},
      {"ok 1 - adds\n", "tap"},
      {"not ok", "tap"},
      {"ok  \texample.com/app\t0.01s\n", "go-text"},
      {"okay\n", "go-text"},
      {"1..x\n", "go-text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Detect(c.input), c.format) << c.input;
    // Read a byte at a time, the input gets the same verdict.
    trickleReader in(c.input, false);
    base::Result<Parsed> r = Parse(in, "auto", "package");
    // Many of these inputs are not complete reports, so Parse may fail. The verdict still shows,
    // since a parser's error begins with the format's name.
    if (r.ok()) {
      EXPECT_EQ(r->Format, c.format) << c.input;
    } else {
      EXPECT_TRUE(r.error().Message().starts_with("parse " + std::string(c.format) + ": ")) << r.error().Message();
    }
  }
}

// Lines as `go test -json ./...` before Go 1.24 writes them when a package
// does not compile, and with `2>&1` the compiler's messages come first.
constexpr std::string_view kBuildFailedLine = "FAIL\texample.com/app/broken [build failed]\n";
constexpr std::string_view kCompilerMessages =
    "# example.com/app/broken [example.com/app/broken.test]\nbroken/broken.go:4:27: undefined: missing\n";
// One complete event with its newline. Elapsed is 0, so the expected duration is 0 as well.
constexpr std::string_view kPassEvent =
    "{\"Time\":\"2026-12-14T13:09:39.76394704Z\",\"Action\":\"pass\",\"Package\":\"example.com/app/calc\","
    "\"Test\":\"TestAdd\",\"Elapsed\":0}\n";

TEST(Detect, FindsEventsBehindPlainTextWithinTheFirstMiB) {
  // The window is 1048576 bytes. window.substr(2) and a newline take 1048575, so the event begins
  // at offset 1048575, the last one inside. With substr(1) it begins at 1048576, just outside.
  // With the full window and no newline, the event begins in the middle of a line and does not
  // count.
  const std::string window(1 << 20, 'x');
  const struct {
    // Owned strings, unlike in the tables above: several inputs are joined from parts, and a view
    // of such a temporary would dangle.
    std::string input;
    std::string_view format;
  } cases[] = {
      {std::string(kBuildFailedLine) + std::string(kPassEvent), "go-json"},
      {std::string(kCompilerMessages) + std::string(kBuildFailedLine) + std::string(kPassEvent), "go-json"},
      {"go: downloading example.com/dep v1.0.0\r\n  \t" + std::string(kPassEvent).substr(0, kPassEvent.size() - 1) +
           " \r\n",
       "go-json"},
      // A line that begins with "{" but is no event leaves plain text plain.
      {"=== RUN   TestA\n{not json}\n--- PASS: TestA (0.00s)\n", "go-text"},
      {"=== RUN   TestA\n{\"Action\":\"jump\"}\n{\"Test\":\"TestA\"}\n[\"Action\",\"pass\"]\n", "go-text"},
      {"=== RUN   TestA\n    {\"Action\":\"pass\"} is what the log says\n", "go-text"},
      // Every action test2json writes counts.
      {"x\n{\"Action\":\"build-fail\"}", "go-json"},
      {"x\n{\"Action\":\"bench\"}", "go-json"},
      // An action written with escapes is read as decoded.
      {"x\n{\"Action\":\"\\u0070ass\"}", "go-json"},
      {"x\n{\"Action\":\"pass\\n\"}", "go-text"},
      // The window: a line beginning within the first MiB counts, even when
      // it ends beyond it; a line beginning after it does not.
      {window.substr(2) + "\n" + std::string(kPassEvent), "go-json"},
      {window.substr(1) + "\n" + std::string(kPassEvent), "go-text"},
      {window + std::string(kPassEvent), "go-text"},
  };
  for (const auto& c : cases) {
    // Only the first 80 bytes are printed, as some inputs are longer than a MiB.
    EXPECT_EQ(Detect(c.input), c.format) << c.input.substr(0, 80);
    // Read in pieces that split its lines, the input gets the same verdict.
    trickleReader in(c.input, false, 4093);
    // With 4093 bytes per read the largest inputs take a few hundred reads; single bytes would
    // take more than a million. The odd size also keeps the pieces from lining up with the end of
    // the window.
    base::Result<Parsed> r = Parse(in, "auto", "package");
    if (r.ok()) {
      EXPECT_EQ(r->Format, c.format);
    } else {
      EXPECT_TRUE(r.error().Message().starts_with("parse " + std::string(c.format) + ": ")) << r.error().Message();
    }
  }
}

// Detection has to read past the text to find the event, so the build error in the report also
// proves that those bytes were replayed to the parser. The compiler messages before the line are
// not added to the error.
TEST(Parse, KeepsTheRunOfGoJSONWhoseFirstPackageDidNotCompile) {
  for (const std::string& prefix : {std::string(kBuildFailedLine), std::string(kCompilerMessages) + std::string(kBuildFailedLine)}) {
    base::Result<Parsed> r = parse(prefix + std::string(kPassEvent), "auto");
    ASSERT_TRUE(r.ok()) << r.error().Message();
    EXPECT_EQ(r->Format, "go-json");
    EXPECT_EQ(r->Report.Results, (std::vector<report::Result>{{"example.com/app/calc.TestAdd", "passed", "", 0}}));
    EXPECT_EQ(r->Report.Errors, std::vector<std::string>{"example.com/app/broken: build failed"});
  }
}

// An empty name and "auto" both detect, and `used` is the name that Parse must report back. The
// JUnit case with a byte order mark shows that the mark, replayed with the rest, does not disturb
// the XML parser.
TEST(Parse, PicksTheParserAndReportsTheFormatUsed) {
  const struct {
    std::string input;
    std::string_view format, used, identifier;
  } cases[] = {
      {"{\"Action\":\"pass\",\"Package\":\"p\",\"Test\":\"TestA\"}\n", "", "go-json", "p.TestA"},
      {"{\"Action\":\"pass\",\"Package\":\"p\",\"Test\":\"TestA\"}\n", "auto", "go-json", "p.TestA"},
      {"--- PASS: TestA (0.00s)\nok  \tp\t0.1s\n", "auto", "go-text", "p.TestA"},
      {"\xEF\xBB\xBF<testsuite><testcase classname=\"C\" name=\"a\"/></testsuite>", "auto", "junit", "C.a"},
      {"<testsuite><testcase classname=\"C\" name=\"a\"/></testsuite>", "junit", "junit", "C.a"},
  };
  for (const auto& c : cases) {
    base::Result<Parsed> r = parse(c.input, c.format);
    ASSERT_TRUE(r.ok()) << c.input << ": " << r.error().Message();
    EXPECT_EQ(r->Format, c.used);
    ASSERT_EQ(r->Report.Results.size(), 1u);
    EXPECT_EQ(r->Report.Results[0].Identifier, c.identifier);
  }
}

// The comparison is exact: an empty style, an unknown one and even "Name" all qualify. The bare
// form still holds the parent's name, as in TestA/x.
TEST(Parse, OnlyTheNameStyleLeavesIdentifiersBare) {
  const std::string input = "{\"Action\":\"fail\",\"Package\":\"example.com/p\",\"Test\":\"TestA/x\"}\n";
  for (std::string_view style : {"", "package", "Name", "other"}) {
    EXPECT_EQ(parse(input, "go-json", style)->Report.Results[0].Identifier, "example.com/p.TestA/x") << style;
  }
  EXPECT_EQ(parse(input, "go-json", "name")->Report.Results[0].Identifier, "TestA/x");
}

TEST(Parse, ErrorMessages) {
  // An unknown name is rejected before any input is read, so the message has no "parse" prefix.
  base::Result<Parsed> r = parse("<testsuite/>", "xml");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(),
            "unknown format \"xml\" (use auto, go-json, go-text, junit, trx, nunit3, xunit2, cucumber, tap)");

  // Empty input with an empty format is detected as go-text, and that parser then finds nothing.
  r = parse("", "");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "parse go-text: no test results found (run `go test -v` or `go test -json`)");

  // A root that no format claims goes to the JUnit parser, whose message names it.
  r = parse("<html/>", "auto");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "parse junit: root element is <html>, want <testsuites> or <testsuite>");

  // A named format is final: this input looks like go-text, but there is no second try with
  // another parser.
  r = parse("=== RUN TestA\n", "go-json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(),
            "parse go-json: no test2json events found (was the input produced by `go test -json`?)");
}

// The failure can strike during detection, as with the empty input, or inside a parser, as with
// the named go-text. In the second case Parse must prefer the remembered read error to the
// parser's own, or the message would gain a "parse" prefix. Results read before the failure are
// not returned.
TEST(Parse, AReadErrorIsReturnedUnchanged) {
  const struct {
    std::string_view input, format;
  } cases[] = {
      {"", "auto"},
      {"\xEF\xBB", "auto"},
      {"{\"Action\":\"pass\",\"Package\":\"p\",\"Test\":\"TestA\"}\n", "auto"},
      {"--- PASS: TestA (0.00s)\n", "go-text"},
      {"<testsuite>", "auto"},
  };
  for (const auto& c : cases) {
    trickleReader in(c.input, true);
    base::Result<Parsed> r = Parse(in, c.format, "package");
    ASSERT_FALSE(r.ok()) << c.input;
    EXPECT_TRUE(r.error().Is(in.error)) << c.input;
    EXPECT_EQ(r.error().Message(), "input/output error");
  }
}

// Read one byte at a time, the byte order mark is spread over three reads, so detection must wait
// instead of deciding on a part of it. The identifiers stay bare because neither input names a
// class or package.
TEST(Parse, DetectsFromInputThatArrivesInPieces) {
  const struct {
    std::string_view input, format;
  } cases[] = {
      {"\xEF\xBB\xBF \n<testsuite><testcase name=\"a\"/></testsuite>", "junit"},
      {"\xEF\xBB\xBF{\"Action\":\"pass\",\"Test\":\"a\"}", "go-json"},
  };
  for (const auto& c : cases) {
    trickleReader in(c.input, false);
    base::Result<Parsed> r = Parse(in, "auto", "package");
    ASSERT_TRUE(r.ok()) << r.error().Message();
    EXPECT_EQ(r->Format, c.format);
    ASSERT_EQ(r->Report.Results.size(), 1u);
    EXPECT_EQ(r->Report.Results[0].Identifier, "a");
  }
}

// Builds an output event followed by the fail event that makes the parser keep that output. Only
// newlines are escaped, so the text must not hold quotes, backslashes or other control characters;
// the bytes of wider characters pass through as they are.
std::string failedWithOutput(std::string_view output) {
  std::string escaped;
  for (char c : output) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  return "{\"Action\":\"output\",\"Package\":\"p\",\"Test\":\"T\",\"Output\":\"" + escaped +
         "\"}\n{\"Action\":\"fail\",\"Package\":\"p\",\"Test\":\"T\"}\n";
}

TEST(Parse, KeepsTheTailOfLongOutputOnACharacterBoundary) {
  const std::string tail = "end\n";
  // This is 65536 + 4 = 65540 bytes, so the first four letters are cut and the ending stays.
  const std::string ascii = std::string(kMaxOutput, 'a') + tail;
  std::string kept = parse(failedWithOutput(ascii), "go-json")->Report.Results[0].Output;
  EXPECT_EQ(kept.size(), kMaxOutput);
  EXPECT_EQ(kept, ascii.substr(ascii.size() - kMaxOutput));

  // The cut falls after the first byte of a three-byte character: its two
  // remaining bytes go too.
  const std::string wide = "\u20ac" + std::string(kMaxOutput - 2, 'b');
  // The input has 3 + 65534 = 65537 bytes, one too many. What is kept is 65534 bytes, less than
  // the limit, because half a character is never left at the front.
  kept = parse(failedWithOutput(wide), "go-json")->Report.Results[0].Output;
  EXPECT_EQ(kept, std::string(kMaxOutput - 2, 'b'));

  // 65534 letters and a two-byte character make exactly 65536 bytes, which is still within the
  // limit, so nothing is cut.
  const std::string exact = std::string(kMaxOutput - 2, 'c') + "\u00e9";
  EXPECT_EQ(parse(failedWithOutput(exact), "go-json")->Report.Results[0].Output, exact);
}

}  // namespace
}  // namespace ingest
