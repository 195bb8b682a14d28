// What changes when standard output is a terminal: long output goes
// through the pager. Piped output is covered by every other suite, which
// checks its bytes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "base/text.h"
#include "support/cli.h"
#include "support/mock_product.h"
#include "support/terminal.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;

class Console : public MockProductTest {
 protected:
  void SetUp() override {
    if (UnderWindows()) GTEST_SKIP() << kNoPseudoTerminals;
    dir = base::testing::TempDir();
    // A pager that keeps what it was given.
    base::testing::WriteTextFile(dir + "/pager", "#!/bin/sh\ncat > \"$0.seen\"\n");
    ASSERT_EQ(::chmod((dir + "/pager").c_str(), 0755), 0);
  }

  Ruvelo at(std::map<std::string, std::string> env) const {
    Ruvelo r;
    r.env = {{"RUVELO_SERVER", mock().url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
    r.env.insert(env.begin(), env.end());
    return r;
  }
  std::string seen() const {
    const base::Result<std::string> text = base::ReadFile(dir + "/pager.seen");
    return text.ok() ? *text : "";
  }

  std::string dir;
};

TEST_F(Console, LongOutputGoesThroughThePager) {
  // The Markdown source, so that what the pager gets can be compared with
  // the piped bytes.
  const std::string piped = at({})({"context", "-o", "md"}).out;
  ASSERT_GT(std::count(piped.begin(), piped.end(), '\n'), 30);

  const Ruvelo paged = at({{"PAGER", dir + "/pager"}, {"LINES", "30"}});
  const TerminalOutcome o = runOnTerminal(paged.invocation({"context", "-o", "md"}));
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(seen(), piped);
  EXPECT_EQ(o.terminal.find("# "), std::string::npos) << "the pager alone showed the text";

  // RUVELO_PAGER comes first, and empty or cat turn paging off.
  for (const std::string off : {"", "cat"}) {
    (void)std::remove((dir + "/pager.seen").c_str());
    const Ruvelo plain = at({{"PAGER", dir + "/pager"}, {"RUVELO_PAGER", off}, {"LINES", "30"}});
    const TerminalOutcome direct = runOnTerminal(plain.invocation({"context", "-o", "md"}));
    EXPECT_EQ(direct.code, 0);
    EXPECT_EQ(seen(), "") << "RUVELO_PAGER=" << off;
    EXPECT_THAT(direct.terminal, HasSubstr(piped.substr(0, 200)));
  }
}

TEST_F(Console, ShortOutputAndStreamsAreNotPaged) {
  const Ruvelo paged = at({{"PAGER", dir + "/pager"}, {"LINES", "30"}});
  const TerminalOutcome shortOutput = runOnTerminal(paged.invocation({"campaign", "list"}));
  EXPECT_EQ(shortOutput.code, 0);
  EXPECT_EQ(seen(), "");
  EXPECT_THAT(shortOutput.terminal, HasSubstr("Sprint 12 regression"));

  // agent-guide is long, but with the pager's standard output a pipe, there is no pager.
  const Outcome piped = paged({"agent-guide"});
  EXPECT_EQ(piped.code, 0);
  EXPECT_EQ(seen(), "");

  // A command that streams never pages, however long its output.
  const TerminalOutcome completion = runOnTerminal(paged.invocation({"completion", "bash"}));
  EXPECT_EQ(completion.code, 0);
  EXPECT_EQ(seen(), "");
}

// A pager that quits before reading everything is no failure.
TEST_F(Console, QuittingThePagerEarlyIsNoError) {
  const Ruvelo paged = at({{"PAGER", "head -c 10 >/dev/null"}, {"LINES", "10"}});
  const TerminalOutcome o = runOnTerminal(paged.invocation({"export"}));
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.terminal.find("ruvelo:"), std::string::npos) << o.terminal;
}

// At 80 columns the lists cut their titles and names with "…" rather than
// wrap; piped, they keep every character.
TEST_F(Console, ListsFitTheTerminal) {
  const Ruvelo console = at({{"RUVELO_PAGER", ""}, {"COLUMNS", "80"}});
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"defect", "list"}, {"req", "list"}, {"test", "list"}}) {
    const TerminalOutcome o = runOnTerminal(console.invocation(args));
    EXPECT_EQ(o.code, 0) << args[0];
    EXPECT_THAT(o.terminal, HasSubstr("…")) << args[0];
    for (const std::string& line : base::Split(o.terminal, "\n")) {
      EXPECT_LE(base::CodePoints(line), 80u) << args[0] << ": " << line;
    }
    const std::string piped = at({})(args).out;
    EXPECT_EQ(piped.find("…"), std::string::npos) << args[0];
  }
}

// The Markdown detail views are laid out for the terminal; -o md keeps
// the source, and NO_COLOR leaves out every escape sequence.
TEST_F(Console, DetailViewsAreRenderedForTheTerminal) {
  const Ruvelo console = at({{"RUVELO_PAGER", ""}, {"COLUMNS", "80"}});
  const TerminalOutcome shown = runOnTerminal(console.invocation({"req", "show", "FR-2"}));
  EXPECT_EQ(shown.code, 0);
  EXPECT_THAT(shown.terminal, HasSubstr("FR-2 Split by shares or exact amounts"));
  EXPECT_THAT(shown.terminal, HasSubstr("Kind:"));
  EXPECT_EQ(shown.terminal.find("**"), std::string::npos) << shown.terminal;
  EXPECT_EQ(shown.terminal.find("| --- |"), std::string::npos) << shown.terminal;
  EXPECT_THAT(shown.terminal, HasSubstr("\x1b[1m"));

  const TerminalOutcome source = runOnTerminal(console.invocation({"req", "show", "FR-2", "-o", "md"}));
  EXPECT_EQ(source.terminal, at({})({"req", "show", "FR-2", "-o", "md"}).out);

  const Ruvelo plain = at({{"RUVELO_PAGER", ""}, {"NO_COLOR", "1"}});
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"req", "show", "FR-2"}, {"doc", "show", "DOC-1"}, {"context"}, {"campaign", "status"}}) {
    const TerminalOutcome o = runOnTerminal(plain.invocation(args));
    EXPECT_EQ(o.code, 0) << args[0];
    EXPECT_EQ(o.terminal.find('\x1b'), std::string::npos) << args[0] << ":\n" << o.terminal;
    EXPECT_EQ(o.terminal.find("**"), std::string::npos) << args[0];
  }
}

// A document's own headings stand behind a gutter, apart from the view's.
TEST_F(Console, DocumentContentIsSetApart) {
  const TerminalOutcome o = runOnTerminal(at({{"RUVELO_PAGER", ""}, {"NO_COLOR", "1"}}).invocation({"doc", "show", "DOC-1"}));
  EXPECT_EQ(o.code, 0);
  EXPECT_THAT(o.terminal, HasSubstr("Content\n───────\n\n│ "));
  EXPECT_THAT(o.terminal, HasSubstr("\n\nRequirements\n────────────\n"));
}

}  // namespace
