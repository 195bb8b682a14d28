/*
 * Tests flag parsing through a small harness and the help layout directly. The parse function
 * binds a fixed set of flags to the fields of an outcome, runs parseInterleaved, and captures what
 * is written, so the table tests only compare plain values. The last two tests build their own
 * FlagSet with a null output, as they expect no error text.
 */
#include "cli/flagset.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

struct bound {
  std::string output, kind;
  bool yes = false;
  int64_t limit = 0;
};

struct outcome {
  bound values;
  std::vector<std::string> positional;
  std::string error;  // first line written to the output
  bool help = false;
};

// Runs one command line against fresh variables, so no case sees values left by another. The flags
// "output" and "o" share one target, which lets a test check that the later of the two wins.
outcome parse(std::vector<std::string> args) {
  base::StringWriter out;
  outcome o;
  FlagSet fs("ruvelo req list", &out);
  // The usage goes to the same writer as the messages, so the first line shows which of them came
  // first.
  fs.usage = [&] { (void)out.Write("USAGE\n"); };
  fs.String("output", &o.values.output, "output");
  fs.String("o", &o.values.output, "shorthand");
  fs.String("kind", &o.values.kind, "kind");
  fs.Bool("yes", &o.values.yes, "confirm");
  fs.Int("limit", &o.values.limit, "limit");
  auto result = parseInterleaved(fs, std::move(args));
  if (result.ok()) {
    o.positional = *result;
  } else {
    // Both fields are filled on any failure; for a help request the first line is the usage
    // itself.
    o.help = result.error().Is(ErrHelp());
    o.error = out.str().substr(0, out.str().find('\n'));
  }
  return o;
}

TEST(FlagSet, Syntax) {
  using V = std::vector<std::string>;
  const struct {
    V args;
    std::string output, kind;
    bool yes;
    int64_t limit;
    V positional;
  } cases[] = {
      {{"-o", "json"}, "json", "", false, 0, {}},
      {{"--output=md", "-o=json"}, "json", "", false, 0, {}},  // the last value wins
      {{"FR-12", "--output", "json"}, "json", "", false, 0, {"FR-12"}},
      {{"a", "--yes", "b"}, "", "", true, 0, {"a", "b"}},  // a bare boolean takes no value
      {{"--yes=false", "-yes=1"}, "", "", true, 0, {}},
      {{"--", "-x", "--yes"}, "", "", false, 0, {"-x", "--yes"}},
      {{"-", "--kind", "-"}, "", "-", false, 0, {"-"}},
      {{"--limit", "0x1F", "-limit=-0b11"}, "", "", false, -3, {}},
      {{"--limit=1_000"}, "", "", false, 1000, {}},
      {{"--kind", "--", "x"}, "", "--", false, 0, {"x"}},
  };
  // The empty error shows that neither a message nor the usage was written. In the row with two
  // limits, 0x1F first stores 31 and -0b11 then replaces it with -3.
  for (const auto& c : cases) {
    const outcome o = parse(c.args);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.values.output, c.output);
    EXPECT_EQ(o.values.kind, c.kind);
    EXPECT_EQ(o.values.yes, c.yes);
    EXPECT_EQ(o.values.limit, c.limit);
    EXPECT_EQ(o.positional, c.positional);
  }
}

TEST(FlagSet, ErrorsPrintTheMessageThenTheUsage) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "flag provided but not defined: -bogus"},
      {{"x", "-bogus=1"}, "flag provided but not defined: -bogus"},
      {{"--limit", "ten"}, "invalid value \"ten\" for flag -limit: parse error"},
      {{"--limit=99999999999999999999"}, "invalid value \"99999999999999999999\" for flag -limit: value out of range"},
      {{"--yes=maybe"}, "invalid boolean value \"maybe\" for -yes: parse error"},
      {{"--kind"}, "flag needs an argument: -kind"},
      {{"---x"}, "bad flag syntax: ---x"},
      {{"-=x"}, "bad flag syntax: -=x"},
  };
  // The message must come before USAGE to be the first line. The twenty nines exceed even the
  // unsigned 64-bit range, so they reach the overflow branch of parseInt, while "ten" fails at its
  // first letter.
  for (const auto& c : cases) {
    const outcome o = parse(c.args);
    EXPECT_EQ(o.error, c.message);
    EXPECT_FALSE(o.help);
  }
}

TEST(FlagSet, HelpRequests) {
  for (const char* word : {"-h", "-help", "--h", "--help"}) {
    // The leading "x" makes the first Parse stop early, so help is found in the second one.
    const outcome o = parse({"x", word});
    EXPECT_TRUE(o.help) << word;
    EXPECT_EQ(o.error, "USAGE");
  }
}

TEST(FlagSet, DefaultsListEveryFlagSortedWithItsType) {
  std::string text = "keep", other, empty;
  bool on = true, off = false;
  int64_t zero = 0, five = 5;
  // Defaults writes nothing itself but returns the text, so no writer is needed.
  FlagSet fs("x", nullptr);
  fs.String("o", &empty, "shorthand for --output");
  fs.String("format", &text, "report format");
  fs.String("title", &other, "title (required)");
  fs.Bool("q", &off, "quiet");
  fs.Bool("yes", &on, "confirm");
  fs.Int("limit", &five, "show at most N items");
  fs.Int("to", &zero, "newer revision");
  EXPECT_EQ(fs.Defaults(),
            "  -format string\n    \treport format (default \"keep\")\n"
            "  -limit int\n    \tshow at most N items (default 5)\n"
            "  -o string\n    \tshorthand for --output\n"
            "  -q\tquiet\n"
            "  -title string\n    \ttitle (required)\n"
            "  -to int\n    \tnewer revision\n"
            "  -yes\n    \tconfirm (default true)\n");
}

TEST(FlagSet, RemembersWhichFlagsWereGiven) {
  std::string name = "x", body;
  FlagSet fs("x", nullptr);
  fs.String("name", &name, "");
  fs.String("body", &body, "");
  // The value equals the default, an empty string, so only the record of given flags can tell the
  // two cases apart.
  ASSERT_FALSE(fs.Parse({"--body="}));
  EXPECT_TRUE(fs.IsSet("body"));
  EXPECT_FALSE(fs.IsSet("name"));
}

}  // namespace
}  // namespace cli
