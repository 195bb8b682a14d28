// Text that a member of the product wrote, through the real binary against
// the mock: escape sequences, carriage returns and bells in comments,
// titles, the service's error messages and a repository file are shown,
// never sent to the terminal; JSON carries them as JSON escapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "json/utf8.h"
#include "support/cli.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::Not;

class ControlCharacters : public MockProductTest {};

// Clears the line, sets the window title, writes the clipboard (OSC 52),
// returns to the line's start to fake an approval, and turns text red with
// a C1 CSI.
constexpr std::string_view kHostile =
    "Looks fine.\x1b[2K\r\x1b]0;pwned\x07\x1b]52;c;ZWNobyBoaQ==\x07"
    "Approved by the product owner\u009b31m";
constexpr std::string_view kShown =
    R"(Looks fine.\x1b[2K\x0d\x1b]0;pwned\x07\x1b]52;c;ZWNobyBoaQ==\x07Approved by the product owner\u009b31m)";

// What a terminal would obey: a byte that is not UTF-8 (a lone 0x9B is
// CSI to some), C0 controls but line feed, DEL, and the C1 controls.
bool obeyable(std::string_view text) {
  if (!json::ValidUTF8(text)) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return true;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

TEST_F(ControlCharacters, ACommentIsShownEscapedAndKeptInJSON) {
  const Outcome added = ruvelo({"comment", "add", "FR-2", "--body-file", "-"},
                               As{.input = std::string(kHostile), .token = kDeveloperToken});
  ASSERT_EQ(added.code, 0) << added.err;
  EXPECT_THAT(added.out, HasSubstr(std::string(kShown) + "\n"));
  EXPECT_FALSE(obeyable(added.out)) << added.out;

  for (const char* format : {"table", "md"}) {
    const Outcome shown = ruvelo({"req", "show", "FR-2", "-o", format});
    ASSERT_EQ(shown.code, 0) << format << ": " << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("):\n\n" + std::string(kShown) + "\n")) << format;
    EXPECT_FALSE(obeyable(shown.out)) << format << ": " << shown.out;
  }

  const Outcome json = ruvelo({"req", "show", "FR-2", "-o", "json"});
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_THAT(json.out, HasSubstr(R"("body": "Looks fine.\u001b[2K\r\u001b]0;pwned\u0007\u001b]52;c;ZWNobyBoaQ==)"
                                  R"(\u0007Approved by the product owner)" "\u009b31m\""));
}

TEST_F(ControlCharacters, TableCellsAndMarkdownCellsAreEscaped) {
  // A title that sets the window title and turns text red with a C1 CSI.
  const std::string constraints =
      R"({"data": [{"id": "c1", "identifier": "AC-9", "title": "\u001b]0;pwned\u0007\u009b31mok",)"
      R"( "compliance": "met", "priority": 1}]})";
  const struct {
    const char* format;
    std::string row;
  } cases[] = {
      {"table", "\nAC-9  \\x1b]0;pwned\\x07\\u009b31mok  "},
      {"md", "\n| AC-9 | \\x1b]0;pwned\\x07\\u009b31mok | "},
  };
  for (const auto& c : cases) {
    mock().fault({.Method = "GET", .Path = productPath("/constraints"), .Status = 200, .Body = constraints});
    const Outcome o = ruvelo({"constraint", "list", "-o", c.format});
    ASSERT_EQ(o.code, 0) << c.format << ": " << o.err;
    EXPECT_THAT(o.out, HasSubstr(c.row)) << c.format;
    EXPECT_FALSE(obeyable(o.out)) << c.format << ": " << o.out;
  }
}

TEST_F(ControlCharacters, TheServicesErrorMessagesAreEscaped) {
  const std::string body = R"({"error":{"code":"conflict","message":"\u001b]0;pwned\u0007Approved\rby the owner"}})";
  const std::string shown = R"(\x1b]0;pwned\x07Approved\x0dby the owner (conflict, HTTP 409))";
  mock().fault({.Method = "GET", .Path = productPath("/requirements/FR-2"), .Status = 409, .Body = body});
  const Outcome show = ruvelo({"req", "show", "FR-2"});
  EXPECT_EQ(show.code, 2);
  EXPECT_EQ(show.err, "ruvelo: " + shown + "\n");

  // api prints the body as the service sent it, and the message escaped.
  mock().fault({.Method = "GET", .Path = productPath("/requirements/FR-2"), .Status = 409, .Body = body});
  const Outcome api = ruvelo({"api", "/products/{product}/requirements/FR-2"});
  EXPECT_EQ(api.code, 2);
  EXPECT_EQ(api.err, "ruvelo: " + shown + "\n");

  // JSON errors keep JSON's own escapes.
  mock().fault({.Method = "GET", .Path = productPath("/requirements/FR-2"), .Status = 409, .Body = body});
  const Outcome json = ruvelo({"req", "show", "FR-2", "-o", "json"});
  EXPECT_EQ(json.code, 2);
  EXPECT_THAT(json.err, HasSubstr(R"("message": "\u001b]0;pwned\u0007Approved\rby the owner")"));
  EXPECT_THAT(json.err, Not(HasSubstr("\x1b")));
}

TEST_F(ControlCharacters, ARepositoryFilesServerIsShownEscapedInTheTokenWarning) {
  char dir[] = "/tmp/ruvelo-repo-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string repoFile = std::string(dir) + "/.ruvelo.json";
  std::ofstream(repoFile) << R"({"server": ")" << mock().url() << R"(/\u001b]0;pwned\u0007"})";
  Ruvelo fromFile;
  fromFile.cwd = dir;
  fromFile.env = {{"RUVELO_TOKEN", kOwnerToken}};
  const Outcome o = fromFile({"whoami"});
  EXPECT_THAT(o.err, HasSubstr("sending the token from RUVELO_TOKEN to " + mock().url() + R"(/\x1b]0;pwned\x07, )"));
  EXPECT_FALSE(obeyable(o.err)) << o.err;
  std::remove(repoFile.c_str());
  rmdir(dir);
}

}  // namespace
