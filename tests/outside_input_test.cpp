// Bad JSON from outside, through the real binary: a service answer with a
// number that overflows or bytes that are not UTF-8, and settings files of
// nothing but brackets. None of it may end the process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "json/utf8.h"
#include "support/cli.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class OutsideInput : public MockProductTest {};

// Two lowercase digits for each byte, high half first, so "\xE9" becomes "e9". A fault's BodyHex
// takes this form, which can carry bytes that are not valid text.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 is negative and the shift would give a negative
    // index; the cast keeps it between 0 and 15.
    out.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
    out.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
  }
  return out;
}

TEST_F(OutsideInput, AnOverflowingNumberIsADecodeError) {
  // The number is well-formed JSON but far beyond the largest double, about 1.8e308, so it is the
  // conversion that fails, not the syntax.
  mock().fault({.Method = "GET", .Path = productPath("/constraints"), .Status = 200, .Body = R"({"data": 1e999999})"});
  const Outcome o = ruvelo({"constraint", "list"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: decode response from GET /products/" + std::string(kDemoProduct) +
                       "/constraints: invalid JSON: number overflow parsing '1e999999'\n");
}

TEST_F(OutsideInput, AnAnswerWithoutItsRecordIsADecodeError) {
  const std::string runs = "/products/" + std::string(kDemoProduct) + "/test-runs";
  // Each case sets both the fault and the message expected: the fault's path needs the /api/v1
  // prefix, while the message shows the path without it. The input is for utest, which needs a
  // test result to report before it makes its POST.
  const struct {
    std::vector<std::string> args;
    std::string method, path, body, input;
  } cases[] = {
      {{"whoami"}, "GET", "/user/me", R"({"data":null})", ""},
      {{"whoami"}, "GET", "/user/me", "", ""},
      {{"utest"}, "POST", runs, R"({"data":null})", R"({"Action":"pass","Package":"a","Test":"TestA"})" "\n"},
  };
  for (const auto& c : cases) {
    mock().fault({.Method = c.method, .Path = "/api/v1" + c.path, .Status = 200, .Body = c.body});
    const Outcome o = ruvelo(c.args, As{.input = c.input});
    EXPECT_EQ(o.code, 2) << c.body;
    EXPECT_THAT(o.err, HasSubstr("ruvelo: decode response from " + c.method + " " + c.path + ": no data in the answer\n"))
        << c.body;
  }
}

TEST_F(OutsideInput, TextThatIsNotUTF8ShowsReplacementCharacters) {
  // E9 opens a three-byte sequence but a blank follows it; E2 82 is a three-byte sequence cut
  // short by the closing quote. Each becomes one U+FFFD, so the two bytes of the second give one
  // character, not two. The literal is in pieces because escapes have no effect inside a raw
  // string.
  const std::string constraints =
      R"({"data": [{"id": "c1", "identifier": "AC-9", "title": "Caf)"
      "\xE9 au lait \xE2\x82"
      R"(", "compliance": "met", "priority": 1}]})";
  for (const char* format : {"table", "md", "json"}) {
    mock().fault({.Method = "GET",
                  .Path = productPath("/constraints"),
                  .Status = 200,
                  .Headers = {{"Content-Type", "application/json"}},
                  .BodyHex = hex(constraints)});
    const Outcome o = ruvelo({"constraint", "list", "-o", format});
    ASSERT_EQ(o.code, 0) << format << ": " << o.err;
    EXPECT_THAT(o.out, HasSubstr("Caf\uFFFD au lait \uFFFD")) << format;
    // Checks the whole output, not just the title, in each format.
    EXPECT_TRUE(json::ValidUTF8(o.out)) << format;
  }
}

TEST_F(OutsideInput, SettingsFilesOfBracketsAreRefused) {
  char dir[] = "/tmp/ruvelo-brackets-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // 1,048,576 opening brackets and no closing one. The expected error is about depth, so the
  // parser has to stop at its limit of 10,000 levels and not run on to the missing end.
  const std::string brackets(1 << 20, '[');
  const std::string repoFile = std::string(dir) + "/.ruvelo.json";
  // The temporary stream closes at the end of the statement, so the file is complete before ruvelo
  // starts.
  std::ofstream(repoFile) << brackets;
  const Outcome repo = ruvelo({"constraint", "list"}, As{.cwd = dir});
  EXPECT_EQ(repo.code, 1);
  EXPECT_EQ(repo.err, "ruvelo: " + ShownPath(repoFile) + ": invalid JSON: more than 10000 levels of nesting\n");
  std::remove(repoFile.c_str());

  const std::string configDir = std::string(dir) + "/config";
  ASSERT_EQ(mkdir(configDir.c_str(), 0700), 0);
  std::ofstream(configDir + "/config.json") << brackets;
  Ruvelo user;
  // The assignment replaces the whole environment map and names only the config directory, with
  // neither server nor token, so the run depends on the config.json written above.
  user.env = {{"RUVELO_CONFIG_DIR", configDir}};
  const Outcome o = user({"whoami"});
  EXPECT_EQ(o.code, 1);
  EXPECT_THAT(o.err, StartsWith("ruvelo: " + ShownJoin(configDir, "config.json") + ": invalid JSON: more than 10000 levels"));
}

}  // namespace
