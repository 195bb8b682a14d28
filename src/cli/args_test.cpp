#include "cli/args.h"

#include <fstream>

#include <gtest/gtest.h>

#include "base/fs_testing.h"
#include "cli/app.h"
#include "cli/errors_testing.h"

namespace cli {
namespace {

// The app holds pointers to the three streams beside it, so they are declared first: they are
// built before it and destroyed after it.
struct fakeApp {
  base::StringReader in;
  base::StringWriter out, err;
  App app;

  explicit fakeApp(std::string input = "", std::string cwd = "/")
      : in(std::move(input)), app(IO{.Stdin = &in, .Stdout = &out, .Stderr = &err, .Cwd = std::move(cwd)}) {}
};

TEST(TextFlags, SourcesAndConflicts) {
  const std::string dir = base::testing::TempDir();
  std::ofstream(dir + "/dod.md", std::ios::binary) << "  done when\n\n";

  fakeApp f("from stdin\n", dir);
  textFlags both{"text", "file"};
  auto conflict = both.value(f.app, "body");
  ASSERT_FALSE(conflict.ok());
  EXPECT_EQ(conflict.error().Message(), "--body and --body-file are mutually exclusive");
  EXPECT_EQ(codeOf(conflict.error()), 1);

  EXPECT_EQ(*textFlags({"as given ", ""}).value(f.app, "body"), "as given ");
  EXPECT_EQ(*textFlags({"", "dod.md"}).value(f.app, "dod"), "  done when\n\n");  // relative to the working directory
  EXPECT_EQ(*textFlags({"", "-"}).value(f.app, "body"), "from stdin\n");

  auto missing = textFlags({"", "nope.md"}).value(f.app, "dod");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Message(), "--dod-file: open " + base::JoinPath(dir, "nope.md") + ": no such file or directory");

  fakeApp empty("");
  auto fromEmpty = textFlags({"", "-"}).value(empty.app, "body");
  ASSERT_TRUE(fromEmpty.ok());
  EXPECT_EQ(*fromEmpty, "");
}

TEST(FlagsSet, AbsentVersusEmpty) {
  std::string name, description;
  textFlags body;
  FlagSet fs("x", nullptr);
  fs.String("name", &name, "");
  body.bind(fs, "body", "");
  flagsSet set;
  set.bind(fs);
  // An error converts to true when set, so a false result means that parsing succeeded.
  ASSERT_FALSE(fs.Parse({"--body-file", "-"}));
  fakeApp f("");
  // The name flag was bound but not given, so the result is absent although its variable holds an
  // empty string.
  EXPECT_FALSE(set.optional("name", name).has_value());
  auto text = set.optionalText(f.app, body, "body");
  ASSERT_TRUE(text.ok());
  // Given through the file flag with empty input: present, yet empty. This is the distinction that
  // the test is about.
  ASSERT_TRUE(text->has_value());
  EXPECT_EQ(**text, "");
  EXPECT_TRUE(set.has({"name", "body-file"}));
}

TEST(Args, PositionalHelpers) {
  EXPECT_EQ(noArgs("req list", {"x"}).Message(), "req list takes no arguments");
  EXPECT_FALSE(noArgs("req list", {}));
  EXPECT_EQ(oneArg("req show", "<identifier|ID>", {}).error().Message(), "usage: ruvelo req show <identifier|ID>");
  EXPECT_EQ(*oneArg("req show", "<identifier|ID>", {"FR-1"}), "FR-1");
  auto status = statusArgs("req status", {"FR-12", "In", "Progress"});
  EXPECT_EQ(status->first, "FR-12");
  EXPECT_EQ(status->second, "In Progress");
  EXPECT_EQ(statusArgs("req status", {"FR-12"}).error().Message(), "usage: ruvelo req status <item> <status>");
  EXPECT_EQ(*joinedRef("capability show <name|ID>", {"Login", "Flow"}), "Login Flow");
  // A lone blank is an argument, but nothing is left of it after trimming.
  EXPECT_EQ(joinedRef("capability show <name|ID>", {" "}).error().Message(), "usage: ruvelo capability show <name|ID>");
  EXPECT_EQ(confirmDelete("a component", false).Message(), "deleting a component cannot be undone; pass --yes to confirm");
  EXPECT_EQ(codeOf(confirmDelete("a component", false)), 1);
  EXPECT_EQ(withSource("https://x", ""), "https://x");
  EXPECT_EQ(withSource("https://x", "--server"), "https://x  [--server]");
  EXPECT_EQ(yesNo(true), "yes");
}

TEST(Args, ReadData) {
  fakeApp f("body");
  EXPECT_EQ(*readData(f.app, "@-"), "body");
  EXPECT_EQ(*readData(f.app, "{\"a\":1}"), "{\"a\":1}");
  EXPECT_EQ(*readData(f.app, ""), "");
}

TEST(WriteBody, JSONTextAndBlanks) {
  // The first case holds 1.0 and a 20-digit integer, which parsing into a double would change; the
  // output must keep the digits as sent. The blank case expects no output at all.
  const struct {
    std::string body, want;
  } cases[] = {
      {"{\"data\":{\"n\":1.0,\"big\":12345678901234567890}}", "{\n  \"data\": {\n    \"n\": 1.0,\n    \"big\": 12345678901234567890\n  }\n}\n"},
      {"<html><body>Bad Gateway</body></html>\n", "<html><body>Bad Gateway</body></html>\n"},
      {"  \n\t ", ""},
      {"  plain text\n", "plain text\n"},
  };
  for (const auto& c : cases) {
    base::StringWriter w;
    ASSERT_FALSE(writeBody(w, c.body));
    EXPECT_EQ(w.str(), c.want);
  }
}

TEST(Emit, JSONOrRenderer) {
  // Keeps the default table format, so the sentence is expected here and the JSON object from the
  // second app below.
  fakeApp f;
  const ops::Ref ref{"id-1", "DOC-3", "Wire \"protocol\""};
  ASSERT_FALSE(emitDeleted(f.app, "document", ref));
  EXPECT_EQ(f.out.str(), "Deleted document \"Wire \\\"protocol\\\"\".\n");
  fakeApp j;
  j.app.format = output::Format::json;
  ASSERT_FALSE(emitDeleted(j.app, "document", ref));
  EXPECT_EQ(j.out.str(), "{\n  \"id\": \"id-1\",\n  \"identifier\": \"DOC-3\",\n  \"title\": \"Wire \\\"protocol\\\"\"\n}\n");
}

}  // namespace
}  // namespace cli
