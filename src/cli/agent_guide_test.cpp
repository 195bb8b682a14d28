/*
 * Holds the agent guide to the real command tree, so that a renamed command or flag fails a test
 * instead of misleading an agent. Code spans are cut out of the guide, split into pipeline stages
 * and shell words, and parsed against the tree without running anything. Flags named on their own
 * are looked up across all commands. A last test feeds the helpers wrong input, to show that they
 * can fail.
 */
#include "cli/agent_guide.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/io.h"
#include "cli/app.h"
#include "cli/command.h"
#include "cli/flagset.h"

namespace cli {
namespace {

// The text of every `code span` of a Markdown text, a table's escaped
// pipes unescaped.
std::vector<std::string> codeSpans(std::string_view text) {
  std::vector<std::string> spans;
  size_t pos = 0;
  while ((pos = text.find('`', pos)) != std::string_view::npos) {
    // Backticks are paired strictly in order, so one stray backtick in the guide would turn the
    // prose after it into spans.
    const size_t end = text.find('`', pos + 1);
    if (end == std::string_view::npos) break;
    std::string span(text.substr(pos + 1, end - pos - 1));
    // Each pass removes one backslash, so the loop ends once no escaped pipe is left.
    for (size_t at; (at = span.find("\\|")) != std::string::npos;) span.replace(at, 2, "|");
    spans.push_back(std::move(span));
    pos = end + 1;
  }
  return spans;
}

// Words as a POSIX shell splits them, with double quotes only.
std::vector<std::string> shellWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from the word's text so that an empty pair of quotes still counts: a "" b
  // gives three words.
  bool quoted = false, inWord = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

// The ruvelo commands of a span: each stage of a pipeline that runs ruvelo
// with arguments (a bare `ruvelo` names the program).
std::vector<std::vector<std::string>> ruveloCommands(const std::string& span) {
  std::vector<std::vector<std::string>> out;
  size_t start = 0;
  // The last stage sets start to size + 1, which ends the loop. The split ignores quotes, so a
  // pipe inside a quoted argument would also cut the command.
  while (start <= span.size()) {
    size_t bar = span.find('|', start);
    if (bar == std::string::npos) bar = span.size();
    std::vector<std::string> words = shellWords(span.substr(start, bar - start));
    if (words.size() > 1 && words[0] == "ruvelo") out.push_back(std::move(words));
    start = bar + 1;
  }
  return out;
}

// The pointer refers into the list, so the tree must outlive it.
const Command* find(const std::vector<Command>& list, const std::string& name) {
  for (const Command& c : list) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Parses an example as the dispatcher would, up to running it: "" when it
// names a command and only flags that command takes, with valid values.
std::string check(const std::vector<Command>& tree, const std::vector<std::string>& words) {
  if (words.size() < 2) return "no command";
  const Command* cmd = find(tree, words[1]);
  if (cmd == nullptr) return "unknown command " + words[1];
  size_t argStart = 2;
  if (!cmd->subs.empty()) {
    if (words.size() < 3) return "no subcommand of " + cmd->name;
    // Subcommands carry their parent in their name: for "req show" the words are joined again
    // before the lookup.
    cmd = find(cmd->subs, cmd->name + " " + words[2]);
    if (cmd == nullptr) return "unknown subcommand " + words[2];
    argStart = 3;
  }
  base::StringWriter messages;
  FlagSet fs("ruvelo " + cmd->name, &messages);
  Globals globals;
  globals.bind(fs);
  if (cmd->flags) cmd->flags(fs);
  // An empty usage callback, so that messages keeps to the parse error that is returned below.
  fs.usage = [] {};
  base::Result<std::vector<std::string>> positional =
      parseInterleaved(fs, std::vector<std::string>(words.begin() + static_cast<long>(argStart), words.end()));
  // Only flags and their values are judged. The number and form of the positional arguments are
  // left unchecked, since the command's run is not called.
  return positional.ok() ? "" : messages.str();
}

// Whether some command (or the global flag set) has the flag.
bool anyCommandHasFlag(const std::vector<Command>& tree, const std::string& name) {
  base::StringWriter none;
  FlagSet globals("ruvelo", &none);
  Globals g;
  g.bind(globals);
  if (globals.Lookup(name) != nullptr) return true;
  // A std::function because the search calls itself for subcommands, which a plain lambda cannot
  // do by name.
  std::function<bool(const std::vector<Command>&)> search = [&](const std::vector<Command>& list) {
    for (const Command& c : list) {
      FlagSet fs(c.name, &none);
      if (c.flags) c.flags(fs);
      if (fs.Lookup(name) != nullptr || search(c.subs)) return true;
    }
    return false;
  };
  return search(tree);
}

TEST(AgentGuide, EveryCommandExampleParses) {
  const std::vector<Command> tree = commands();
  int examples = 0;
  for (const std::string& span : codeSpans(kAgentGuide)) {
    for (const std::vector<std::string>& words : ruveloCommands(span)) {
      ++examples;
      EXPECT_EQ(check(tree, words), "") << span;
    }
  }
  // A lower bound, so the test cannot pass merely because the extraction found few commands or
  // none.
  EXPECT_GE(examples, 40);
}

TEST(AgentGuide, EveryFlagNamedAloneExists) {
  const std::vector<Command> tree = commands();
  for (const std::string& span : codeSpans(kAgentGuide)) {
    if (!span.starts_with("-")) continue;
    // The first word without its dashes: "-o md" gives "o" and "--dry-run" gives "dry-run".
    const std::string name = shellWords(span)[0].substr(span.starts_with("--") ? 2 : 1);
    EXPECT_TRUE(anyCommandHasFlag(tree, name)) << span;
  }
}

// Covers one mistake of each kind: a misspelt subcommand, a value of the wrong type, a misspelt
// flag and an unknown command.
TEST(AgentGuide, ChecksCatchWrongExamples) {
  const std::vector<Command> tree = commands();
  EXPECT_NE(check(tree, shellWords("ruvelo req shwo FR-12")), "");
  EXPECT_NE(check(tree, shellWords("ruvelo req list --limit many")), "");
  EXPECT_NE(check(tree, shellWords("ruvelo defect create --titel x")), "");
  EXPECT_NE(check(tree, shellWords("ruvelo nothing")), "");
  EXPECT_FALSE(anyCommandHasFlag(tree, "dryrun"));
  EXPECT_EQ(ruveloCommands("go test -json ./... | ruvelo test sync --dry-run"),
            (std::vector<std::vector<std::string>>{{"ruvelo", "test", "sync", "--dry-run"}}));
  EXPECT_EQ(shellWords(R"(ruvelo req status FR-12 "In Progress")"),
            (std::vector<std::string>{"ruvelo", "req", "status", "FR-12", "In Progress"}));
}

}  // namespace
}  // namespace cli
