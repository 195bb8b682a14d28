// The command-line examples that a Markdown text shows its reader (the
// agent guide, README.md), and their check through the command tree and the
// flag parser that dispatch uses, so an example with a command or flag that
// does not exist is caught.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace testing_support {

// The text of every `code span` of a Markdown text: a table's escaped pipes
// unescaped, line ends (of a span wrapped over lines) read as blanks.
std::vector<std::string> codeSpans(std::string_view markdown);

// Words as a POSIX shell splits them, with double quotes only.
std::vector<std::string> shellWords(std::string_view line);

// The ruvelo commands of a command line: each stage of a pipeline that runs
// ruvelo with arguments, past a "$" prompt, a YAML item's "-" or key and
// NAME=value assignments (a bare `ruvelo` names the program).
std::vector<std::vector<std::string>> ruveloCommands(std::string_view line);

// Parses a command's words ("ruvelo" first) as the dispatcher would, up to
// running it: "" when they name a command (or, after help, a help topic)
// and only flags that command takes, with valid values; else what is wrong.
std::string checkExample(const std::vector<cli::Command>& tree, const std::vector<std::string>& words);

// Whether some command, or the global flag set, has the flag.
bool anyCommandHasFlag(const std::vector<cli::Command>& tree, const std::string& name);

// The ruvelo commands of some command lines or code spans, checked with
// checkExample: how many there were, and "<line>: <what is wrong>" for each
// that does not parse.
struct ExampleCheck {
  int commands = 0;
  std::vector<std::string> problems;
};
ExampleCheck checkExamples(const std::vector<std::string>& lines);

// The code spans that name a flag alone ("--dry-run") that no command has.
std::vector<std::string> unknownFlags(const std::vector<std::string>& spans);

}  // namespace testing_support
