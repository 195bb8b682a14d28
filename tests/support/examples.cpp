/*
 * Finds ruvelo commands in lines of text and checks each by parsing it without running it.
 * checkExamples drives the chain: ruveloCommands cuts a line at its pipes and splits every stage
 * with shellWords, then checkExample walks the command tree and parses the remaining words with
 * the flags of the command it reached. codeSpans takes the spans out of Markdown, and unknownFlags
 * looks up those that start with a dash among the flags of the whole tree.
 */
#include "support/examples.h"

#include <functional>

#include "base/io.h"
#include "cli/app.h"
#include "cli/flagset.h"

namespace testing_support {
namespace {

const cli::Command* find(const std::vector<cli::Command>& list, const std::string& name) {
  for (const cli::Command& c : list) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// What may stand before a command on a line: a "$" prompt, a YAML list
// item's "-" or a key ("run:"), a NAME=value assignment.
bool isLead(const std::string& word) {
  if (word == "$" || word == "-" || word.ends_with(":")) return true;
  const size_t eq = word.find('=');
  // The first character outside the set must be the "=" itself, so the name is capitals, digits
  // and underscores only: A_1=x passes, while =x and a=b do not.
  return eq != std::string::npos && eq > 0 && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == eq;
}

}  // namespace

std::vector<std::string> codeSpans(std::string_view markdown) {
  std::vector<std::string> spans;
  size_t pos = 0;
  while ((pos = markdown.find('`', pos)) != std::string_view::npos) {
    const size_t end = markdown.find('`', pos + 1);
    // A backtick without a partner ends the scan, and the text after it gives no span.
    if (end == std::string_view::npos) break;
    std::string span(markdown.substr(pos + 1, end - pos - 1));
    for (size_t at; (at = span.find("\\|")) != std::string::npos;) span.replace(at, 2, "|");
    for (char& c : span) c = c == '\n' ? ' ' : c;
    spans.push_back(std::move(span));
    // Going on past the closing backtick keeps it from being taken as the opening one of the next
    // span.
    pos = end + 1;
  }
  return spans;
}

std::vector<std::string> shellWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // inWord tells an empty quoted word from no word at all: a "" b gives three words, while two
  // blanks in a row add nothing.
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

std::vector<std::vector<std::string>> ruveloCommands(std::string_view line) {
  std::vector<std::vector<std::string>> out;
  size_t start = 0;
  // The last stage sets bar to line.size(), so start becomes one more than that and the loop ends;
  // an empty line gives one stage without words.
  while (start <= line.size()) {
    size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) bar = line.size();
    std::vector<std::string> words = shellWords(line.substr(start, bar - start));
    size_t first = 0;
    while (first < words.size() && isLead(words[first])) ++first;
    // At least one word must follow the name, which is kept as the first word because checkExample
    // expects it there.
    if (words.size() > first + 1 && words[first] == "ruvelo") {
      out.emplace_back(words.begin() + static_cast<long>(first), words.end());
    }
    start = bar + 1;
  }
  return out;
}

std::string checkExample(const std::vector<cli::Command>& tree, const std::vector<std::string>& words) {
  if (words.empty() || words[0] != "ruvelo") return "not a ruvelo command";
  base::StringWriter messages;
  cli::Globals globals;
  cli::FlagSet top("ruvelo", &messages);
  globals.bind(top);
  top.usage = [] {};
  if (top.Parse(std::vector<std::string>(words.begin() + 1, words.end()))) return messages.str();
  std::vector<std::string> rest = top.Args();
  // A leading "help" is taken off so that what follows is looked up like a command; alone it is a
  // complete example.
  const bool help = !rest.empty() && rest[0] == "help";
  if (help) {
    rest.erase(rest.begin());
    if (rest.empty()) return "";
  }
  if (rest.empty()) return "no command";
  const cli::Command* cmd = find(tree, rest[0]);
  if (cmd == nullptr) return "unknown command " + rest[0];
  size_t argStart = 1;
  // A command with subcommands needs a second word, except after help, where the group alone is a
  // valid topic.
  if (!cmd->subs.empty() && !(help && rest.size() == 1)) {
    if (rest.size() < 2) return "no subcommand of " + cmd->name;
    // Subcommands carry their parent's name in their own, so the second word "b" under "a" is
    // looked up as "a b".
    cmd = find(cmd->subs, cmd->name + " " + rest[1]);
    if (cmd == nullptr) return "unknown subcommand " + rest[1];
    argStart = 2;
  }
  // argStart is how many words named the command, so a help line with more words than that is
  // refused.
  if (help) return rest.size() > argStart ? "help names one command" : "";
  cli::FlagSet fs("ruvelo " + cmd->name, &messages);
  // The global flags are bound a second time, to the command's own set, so they are also accepted
  // after the command's name.
  globals.bind(fs);
  if (cmd->flags) cmd->flags(fs);
  fs.usage = [] {};
  base::Result<std::vector<std::string>> positional =
      cli::parseInterleaved(fs, std::vector<std::string>(rest.begin() + static_cast<long>(argStart), rest.end()));
  return positional.ok() ? "" : messages.str();
}

bool anyCommandHasFlag(const std::vector<cli::Command>& tree, const std::string& name) {
  base::StringWriter none;
  cli::FlagSet globals("ruvelo", &none);
  cli::Globals g;
  g.bind(globals);
  if (globals.Lookup(name) != nullptr) return true;
  // A std::function is used so that the lambda can call itself for the subcommands; each command
  // gets a fresh flag set, which keeps the flags of one apart from those of another.
  std::function<bool(const std::vector<cli::Command>&)> search = [&](const std::vector<cli::Command>& list) {
    for (const cli::Command& c : list) {
      cli::FlagSet fs(c.name, &none);
      if (c.flags) c.flags(fs);
      if (fs.Lookup(name) != nullptr || search(c.subs)) return true;
    }
    return false;
  };
  return search(tree);
}

ExampleCheck checkExamples(const std::vector<std::string>& lines) {
  const std::vector<cli::Command> tree = cli::commands();
  ExampleCheck result;
  for (const std::string& line : lines) {
    for (const std::vector<std::string>& words : ruveloCommands(line)) {
      // Counted before the check, so the total includes the examples that fail.
      ++result.commands;
      if (std::string problem = checkExample(tree, words); !problem.empty()) {
        result.problems.push_back(line + ": " + problem);
      }
    }
  }
  return result;
}

std::vector<std::string> unknownFlags(const std::vector<std::string>& spans) {
  const std::vector<cli::Command> tree = cli::commands();
  std::vector<std::string> unknown;
  for (const std::string& span : spans) {
    if (!span.starts_with("-")) continue;
    if (!anyCommandHasFlag(tree, shellWords(span)[0].substr(span.starts_with("--") ? 2 : 1))) unknown.push_back(span);
  }
  return unknown;
}

}  // namespace testing_support
