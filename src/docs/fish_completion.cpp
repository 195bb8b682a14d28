#include "base/text.h"
#include "docs/completion.h"
#include "docs/shell_words.h"

namespace docs {
namespace {

// The command named so far on the command line: nothing, a command, a group
// and its subcommand, or help and the command it is asked about. Global
// flags may come first; a flag with a value consumes the next word unless
// the value is joined with "=".
constexpr const char* kFishFunctions = R"fish(
function __ruvelo_command
    set -l words (commandline -opc)
    set -e words[1]
    set -l cmd ''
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
                end
        end
    end
    echo $cmd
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

std::string flagLine(const std::string& condition, const Flag& f) {
  using Kind = cli::FlagSet::Completion::Kind;
  std::string line = "complete -c ruvelo -n \"" + condition + "\"" + (f.name.size() == 1 ? " -s " : " -l ") + f.name;
  if (f.TakesValue()) {
    switch (f.completion.kind) {
      case Kind::words: line += " -x -a " + SingleQuoted(base::Join(f.completion.words, " ")); break;
      case Kind::file: line += " -r -F"; break;
      case Kind::directory: line += " -x -a '(__fish_complete_directories)'"; break;
      default: line += " -x"; break;
    }
  }
  return line + " -d " + SingleQuoted(f.usage) + "\n";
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
  }
  return out;
}

}  // namespace docs
