#include "ingest/ingest.h"

#include <gtest/gtest.h>

#include <string>

namespace ingest {
namespace {

base::Result<Parsed> parse(std::string input, std::string_view format, std::string_view style = "package") {
  base::StringReader in{std::move(input)};
  return Parse(in, format, style);
}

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

TEST(Parse, OnlyTheNameStyleLeavesIdentifiersBare) {
  const std::string input = "{\"Action\":\"fail\",\"Package\":\"example.com/p\",\"Test\":\"TestA/x\"}\n";
  for (std::string_view style : {"", "package", "Name", "other"}) {
    EXPECT_EQ(parse(input, "go-json", style)->Report.Results[0].Identifier, "example.com/p.TestA/x") << style;
  }
  EXPECT_EQ(parse(input, "go-json", "name")->Report.Results[0].Identifier, "TestA/x");
}

TEST(Parse, ErrorMessages) {
  base::Result<Parsed> r = parse("<testsuite/>", "xml");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "unknown format \"xml\" (use [auto go-json go-text junit])");

  r = parse("", "");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "parse go-text: no test results found (run `go test -v` or `go test -json`)");

  r = parse("<html/>", "auto");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "parse junit: root element is <html>, want <testsuites> or <testsuite>");

  r = parse("=== RUN TestA\n", "go-json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(),
            "parse go-json: no test2json events found (was the input produced by `go test -json`?)");
}

// Hands out its text one byte at a time, then ends or fails.
class trickleReader final : public base::Reader {
 public:
  trickleReader(std::string_view text, bool fail) : text_(text), fail_(fail) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    if (text_.empty()) return fail_ ? error : base::Result<size_t>(size_t{0});
    if (size == 0) return size_t{0};
    buf[0] = text_[0];
    text_.remove_prefix(1);
    return size_t{1};
  }
  const base::Error error = base::New("input/output error");

 private:
  std::string_view text_;
  bool fail_;
};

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

std::string failedWithOutput(std::string_view output) {
  std::string escaped;
  for (char c : output) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  return "{\"Action\":\"output\",\"Package\":\"p\",\"Test\":\"T\",\"Output\":\"" + escaped +
         "\"}\n{\"Action\":\"fail\",\"Package\":\"p\",\"Test\":\"T\"}\n";
}

TEST(Parse, KeepsTheTailOfLongOutputOnACharacterBoundary) {
  const std::string tail = "end\n";
  const std::string ascii = std::string(kMaxOutput, 'a') + tail;
  std::string kept = parse(failedWithOutput(ascii), "go-json")->Report.Results[0].Output;
  EXPECT_EQ(kept.size(), kMaxOutput);
  EXPECT_EQ(kept, ascii.substr(ascii.size() - kMaxOutput));

  // The cut falls after the first byte of a three-byte character: its two
  // remaining bytes go too.
  const std::string wide = "\u20ac" + std::string(kMaxOutput - 2, 'b');
  kept = parse(failedWithOutput(wide), "go-json")->Report.Results[0].Output;
  EXPECT_EQ(kept, std::string(kMaxOutput - 2, 'b'));

  const std::string exact = std::string(kMaxOutput - 2, 'c') + "\u00e9";
  EXPECT_EQ(parse(failedWithOutput(exact), "go-json")->Report.Results[0].Output, exact);
}

}  // namespace
}  // namespace ingest
