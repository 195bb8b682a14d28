#include "base/text.h"
#include "docs/completion.h"
#include "docs/shell_words.h"

namespace docs {
namespace {

// The command named so far on the command line: nothing, a command, a group
// and its subcommand, or help and the command it is asked about. Global
// flags may come first; a flag with a value consumes the next word unless
// the value is joined with "=".
// __ruvelo_parse prints that command, then how many operands follow it.
constexpr const char* kFishFunctions = R"fish(
function __ruvelo_parse
    set -l words (commandline -opc)
    set -e words[1]
    set -l cmd ''
    set -l operands 0
    set -l expect 0
    for w in $words
        if test $expect = 1
            set expect 0
            continue
        end
        switch $w
            case --
                break
            case '-*=*'
            case '-*'
                __ruvelo_takes_value "$cmd" (string replace -r -- '^--?' '' $w); and set expect 1
            case '*'
                if test -z "$cmd"
                    set cmd $w
                else if contains -- $cmd help $__ruvelo_groups
                    set cmd "$cmd $w"
                else
                    set operands (math $operands + 1)
                end
        end
    end
    echo $cmd
    echo $operands
end

function __ruvelo_command
    set -l parsed (__ruvelo_parse)
    echo $parsed[1]
end

# Whether the command line names this command and the word being completed
# is its operand number index (from 0), or a later one when "more" is given.
function __ruvelo_operand --argument-names expected index more
    set -l parsed (__ruvelo_parse)
    test "$parsed[1]" = "$expected"; or return 1
    test $parsed[2] -eq $index; and return 0
    test -n "$more"; and test $parsed[2] -gt $index
end

function __ruvelo_at --argument-names expected
    set -l cmd (__ruvelo_command)
    test "$cmd" = "$expected"
end

# Flags belong to commands that run, and global flags may also come before
# the command; a group takes its subcommand first.
function __ruvelo_takes_flags
    set -l cmd (__ruvelo_command)
    not contains -- "$cmd" help $__ruvelo_groups
end
)fish";

// The options of `complete` that offer a value of this kind.
std::string offer(const cli::ValueCompletion& c) {
  using Kind = cli::ValueCompletion::Kind;
  switch (c.kind) {
    case Kind::words: return " -x -a " + SingleQuoted(base::Join(c.words, " "));
    case Kind::file: return " -r -F";
    case Kind::directory: return " -x -a '(__fish_complete_directories)'";
    case Kind::product: return " -x -a " + SingleQuoted("(ruvelo __complete " + c.words.front() + " 2>/dev/null)");
    default: return " -x";
  }
}

std::string flagLine(const std::string& condition, const Flag& f) {
  std::string line = "complete -c ruvelo -n \"" + condition + "\"" + (f.name.size() == 1 ? " -s " : " -l ") + f.name;
  if (f.TakesValue()) line += offer(f.completion);
  return line + " -d " + SingleQuoted(f.usage) + "\n";
}

// The lines that complete a command's operands, each at its position; the
// last also at every later one.
std::string operandLines(const Command& c) {
  std::string out;
  for (size_t i = 0; i < c.operands.size(); ++i) {
    const bool last = i + 1 == c.operands.size();
    const std::string condition = "__ruvelo_operand " + SingleQuoted(c.name) + " " + std::to_string(i) + (last ? " more" : "");
    out += "complete -c ruvelo -n \"" + condition + "\"" + offer(c.operands[i]) + "\n";
  }
  return out;
}

std::string wordLine(const std::string& condition, const std::string& word, const std::string& summary) {
  return "complete -c ruvelo -n \"" + condition + "\" -a " + SingleQuoted(word) + " -d " +
         SingleQuoted(summary) + "\n";
}

// The condition that the command line names this command; its words need
// no quoting inside the double quotes of -n.
std::string at(const std::string& command) { return "__ruvelo_at " + SingleQuoted(command); }

}  // namespace

std::string FishCompletion(const Tree& tree) {
  std::string groups;
  std::string valued;
  const auto addValued = [&](const std::string& command, const std::vector<Flag>& flags) {
    for (const Flag& f : flags) {
      if (f.TakesValue()) valued += " \\\n    " + SingleQuoted(command + "|" + f.name);
    }
  };
  addValued("", tree.globals);
  for (const Command* c : Leaves(tree)) addValued(c->name, c->flags);
  for (const Command& c : tree.commands) {
    if (c.IsGroup()) groups += " " + c.name;
  }

  std::string out = "# fish completion for ruvelo, written from its command tree when ruvelo is built.\n\n"
                    "set -g __ruvelo_groups" + groups + "\n"
                    "# The flags that take a value, as command|flag; global flags have no command.\n"
                    "set -g __ruvelo_valued" + valued + "\n" + kFishFunctions +
                    "\nfunction __ruvelo_takes_value --argument-names cmd flag\n"
                    "    contains -- \"$cmd|$flag\" $__ruvelo_valued; or contains -- \"|$flag\" $__ruvelo_valued\n"
                    "end\n\n"
                    "complete -c ruvelo -f\n";
  for (const Flag& f : tree.globals) out += flagLine("__ruvelo_takes_flags", f);
  for (const Command& c : tree.commands) out += wordLine(at(""), c.name, c.summary);
  out += wordLine(at(""), "help", "show help for a command, e.g. `ruvelo help req show`");
  for (const Command& c : tree.commands) out += wordLine(at("help"), c.name, c.summary);
  for (const Command& c : tree.commands) {
    for (const Command& sub : c.subs) {
      out += wordLine(at(c.name), sub.word, sub.summary);
      out += wordLine(at("help " + c.name), sub.word, sub.summary);
    }
  }
  for (const Command* c : Leaves(tree)) {
    for (const Flag& f : c->flags) out += flagLine(at(c->name), f);
    out += operandLines(*c);
  }
  return out;
}

}  // namespace docs
