/*
 * Holds the agent guide to the program it describes: the command examples and flags in its code
 * spans must be ones the command line accepts, and its group lines must name the tools of the MCP
 * catalogue. The last test feeds the example helpers known good and bad input, since the other
 * tests would prove little if a helper accepted everything.
 */
#include "cli/agent_guide.h"

#include <gtest/gtest.h>

#include "cli/command.h"
#include "cli/mcp/catalogue.h"
#include "support/examples.h"

namespace cli {
namespace {

using testing_support::anyCommandHasFlag;
using testing_support::checkExample;
using testing_support::codeSpans;
using testing_support::ruveloCommands;
using testing_support::shellWords;

TEST(AgentGuide, EveryCommandExampleParses) {
  const testing_support::ExampleCheck examples = testing_support::checkExamples(codeSpans(agentGuide()));
  EXPECT_EQ(examples.problems, std::vector<std::string>{});
  // A floor on the commands found: without it, a guide whose examples were no longer recognised
  // would pass with an empty problem list.
  EXPECT_GE(examples.commands, 40);
}

// The guide takes its tools from the catalogue; this catches a guide that
// stops doing so, or a tool the line of its group leaves out.
TEST(AgentGuide, NamesEveryToolOfTheCatalogueInTheLineOfItsGroup) {
  const std::string& guide = agentGuide();
  size_t named = 0;
  for (const mcp::Entry& e : mcp::Tools(mcp::handlers{})) {
    const std::string group = "\n- `" + std::string(mcp::kGroupNames[static_cast<size_t>(e.group)]) + "`: ";
    const size_t start = guide.find(group);
    ASSERT_NE(start, std::string::npos) << group;
    // Starts one past the match because the group's own text begins with the same separator and
    // would be found again at once. The last group has no successor and runs to the end of the
    // guide.
    const size_t end = guide.find("\n- ", start + 1);
    const std::string line = guide.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_NE(line.find("`" + e.tool.Name + "`"), std::string::npos) << e.tool.Name << " not in" << line;
    ++named;
  }
  // Pins the catalogue's size: with no tools the loop would check nothing and pass, and adding or
  // removing a tool must change this number.
  EXPECT_EQ(named, 38u);
  EXPECT_NE(guide.find("; writes `set_requirement_status`"), std::string::npos) << guide;
}

TEST(AgentGuide, EveryFlagNamedAloneExists) {
  EXPECT_EQ(testing_support::unknownFlags(codeSpans(agentGuide())), std::vector<std::string>{});
}

TEST(AgentGuide, ChecksCatchWrongExamples) {
  const std::vector<Command> tree = commands();
  EXPECT_NE(checkExample(tree, shellWords("ruvelo req shwo FR-12")), "");
  EXPECT_NE(checkExample(tree, shellWords("ruvelo req list --limit many")), "");
  EXPECT_NE(checkExample(tree, shellWords("ruvelo defect create --titel x")), "");
  EXPECT_NE(checkExample(tree, shellWords("ruvelo nothing")), "");
  EXPECT_NE(checkExample(tree, shellWords("ruvelo --outptu json req list")), "");
  EXPECT_NE(checkExample(tree, shellWords("ruvelo help req shwo")), "");
  EXPECT_EQ(checkExample(tree, shellWords("ruvelo -o json req list --open")), "");
  EXPECT_EQ(checkExample(tree, shellWords("ruvelo help req show")), "");
  EXPECT_FALSE(anyCommandHasFlag(tree, "dryrun"));
  // From a pipeline only the ruvelo part is kept; below, a prompt, a variable assignment and a
  // `run:` prefix are dropped, and a quoted name in JSON yields no command.
  EXPECT_EQ(ruveloCommands("go test -json ./... | ruvelo test sync --dry-run"),
            (std::vector<std::vector<std::string>>{{"ruvelo", "test", "sync", "--dry-run"}}));
  EXPECT_EQ(ruveloCommands("$ RUVELO_OUTPUT=md ruvelo context"),
            (std::vector<std::vector<std::string>>{{"ruvelo", "context"}}));
  EXPECT_EQ(ruveloCommands("  - run: ruvelo utest --exit-code"),
            (std::vector<std::vector<std::string>>{{"ruvelo", "utest", "--exit-code"}}));
  EXPECT_EQ(ruveloCommands(R"("command": "ruvelo")"), std::vector<std::vector<std::string>>{});
  EXPECT_EQ(shellWords(R"(ruvelo req status FR-12 "In Progress")"),
            (std::vector<std::string>{"ruvelo", "req", "status", "FR-12", "In Progress"}));
}

}  // namespace
}  // namespace cli
