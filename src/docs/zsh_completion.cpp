/*
 * Builds the zsh completion script for ruvelo as one string from the command tree. A command that
 * is not a group gets a leaf function with its flags and operands. A group gets a dispatcher that
 * hands on to the functions of its subcommands, and a second dispatcher that serves help. The main
 * function _ruvelo comes last and dispatches over the top-level words. The shell finds a callee
 * only by its name, so the name in a case must equal the one its definition was written with;
 * functionName supplies both, except for the literal help name.
 */
#include "base/text.h"
#include "docs/completion.h"
#include "docs/shell_words.h"

namespace docs {
namespace {

// A description in brackets ends at the first unescaped "]".
std::string bracketed(const std::string& text) {
  // Opening brackets and backslashes are escaped along with the closing one: "a [b]" becomes "[a
  // \[b\]]".
  std::string out = "[";
  for (const char c : text) {
    if (c == ']' || c == '[' || c == '\\') out += '\\';
    out += c;
  }
  return out + "]";
}

// The action of a value: words, file or directory names, names from the
// product, or nothing to offer.
std::string action(const cli::ValueCompletion& c) {
  using Kind = cli::ValueCompletion::Kind;
  // In an _arguments spec a list in parentheses is offered as it stands, and a single space shows
  // the message without offering matches. The product case reads words.front(), so words must hold
  // at least one entry there.
  switch (c.kind) {
    case Kind::words: return "(" + base::Join(c.words, " ") + ")";
    case Kind::file: return "_files";
    case Kind::directory: return "_files -/";
    case Kind::product: return "_ruvelo_product " + c.words.front();
    default: return " ";
  }
}

std::string optionSpec(const Flag& f) {
  std::string spec = f.Spelling();
  if (!f.TakesValue()) return SingleQuoted(spec + bracketed(f.usage));
  // The "=" lets the value follow in the same word or as the next one. The parts are joined first
  // and quoted once, so the shell sees the whole spec as one argument.
  return SingleQuoted(spec + "=" + bracketed(f.usage) + ":" + f.name + ":" + action(f.completion));
}

// The name of the function that completes a command's arguments.
std::string functionName(const Command& c) {
  // "req show" gives _ruvelo__req_show. The double underscore keeps these names apart from the
  // helper _ruvelo_product.
  std::string name = "_ruvelo__" + c.name;
  for (char& ch : name) {
    if (ch == ' ' || ch == '-') ch = '_';
  }
  return name;
}

// A list of words with their descriptions for _describe.
std::string described(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out;
  // _describe splits an entry at its first unescaped colon, so a word must not contain one, while
  // the summary after it may.
  for (const auto& [word, summary] : entries) out += "    " + SingleQuoted(word + ":" + summary) + "\n";
  return out;
}

// Offers the words when the first argument is being completed, and hands
// the rest to the function of the command named by the first word.
std::string dispatcher(const std::string& function, const std::string& label,
                       const std::vector<std::pair<std::string, std::string>>& words,
                       const std::vector<std::pair<std::string, std::string>>& cases, const std::string& options) {
  // The options text is pasted directly after -C, so a caller that passes any must begin it with a
  // space. The "1:" spec sets the state for the first word and "*::" the state for what follows
  // it; ret stays 1 unless something was completed.
  std::string out = function + "() {\n"
                    "  local curcontext=$curcontext state state_descr line ret=1\n"
                    "  typeset -A opt_args\n"
                    "  _arguments -C" + options + " '1: :->command' '*:: :->argument' && ret=0\n"
                    "  case $state in\n"
                    "    command)\n"
                    "      local -a commands=(\n" + described(words) +
                    "      )\n"
                    "      _describe -t commands " + SingleQuoted(label) + " commands && ret=0\n"
                    "      ;;\n"
                    "    argument)\n"
                    "      case $line[1] in\n";
  for (const auto& [word, callee] : cases) out += "        " + SingleQuoted(word) + ") " + callee + " && ret=0 ;;\n";
  return out + "      esac\n"
               "      ;;\n"
               "  esac\n"
               "  return ret\n"
               "}\n\n";
}

std::string leafFunction(const Command& c) {
  // The global flags are expanded when the completion runs. The array is local to _ruvelo, and
  // zsh's dynamic scoping makes it visible in the functions called from there.
  std::string out = functionName(c) + "() {\n  _arguments -S \"${ruvelo_global_flags[@]}\"";
  for (const Flag& f : c.flags) out += " \\\n    " + optionSpec(f);
  if (!c.args.empty()) {
    std::string message;  // a colon would end the message
    for (const char ch : c.args) message += ch == ':' ? std::string("\\:") : std::string(1, ch);
    // Each operand by its position; the last also serves every later one.
    for (size_t i = 0; i + 1 < c.operands.size(); ++i) {
      // With three operands this writes "1:" and "2:", and the third goes into the "*:" spec
      // below. Comparing i + 1 with the size keeps an empty list from wrapping around.
      out += " \\\n    " + SingleQuoted(std::to_string(i + 1) + ":" + message + ":" + action(c.operands[i]));
    }
    // Arguments without declared operands still show their message, with nothing to offer.
    const std::string rest = c.operands.empty() ? " " : action(c.operands.back());
    out += " \\\n    " + SingleQuoted("*:" + message + ":" + rest);
  }
  return out + "\n}\n\n";
}

}  // namespace

std::string ZshCompletion(const Tree& tree) {
  // compinit reads the #compdef tag from the first line of the file, so nothing may be written
  // ahead of it.
  std::string out =
      "#compdef ruvelo\n"
      "# zsh completion for ruvelo, written from its command tree when ruvelo is built.\n\n"
      "# Names from the product (identifiers, status names), as the ruvelo being\n"
      "# completed prints them.\n"
      "_ruvelo_product() {\n"
      "  local -a found\n"
      "  found=(${(f)\"$($words[1] __complete $1 2>/dev/null)\"})\n"
      "  compadd -a found\n"
      "}\n\n";
  std::vector<std::pair<std::string, std::string>> top;
  std::vector<std::pair<std::string, std::string>> topCases;
  for (const Command& c : tree.commands) {
    top.emplace_back(c.name, c.summary);
    if (!c.IsGroup()) {
      out += leafFunction(c);
      topCases.emplace_back(c.name, functionName(c));
      continue;
    }
    std::vector<std::pair<std::string, std::string>> words;
    std::vector<std::pair<std::string, std::string>> cases;
    for (const Command& sub : c.subs) {
      out += leafFunction(sub);
      words.emplace_back(sub.word, sub.summary);
      cases.emplace_back(sub.word, functionName(sub));
    }
    out += dispatcher(functionName(c), "ruvelo " + c.name + " command", words, cases, "");
    topCases.emplace_back(c.name, functionName(c));
  }
  // help takes a command and, for a group, one of its subcommands.
  std::vector<std::pair<std::string, std::string>> helpCases;
  for (const Command& c : tree.commands) {
    if (!c.IsGroup()) continue;
    std::vector<std::pair<std::string, std::string>> words;
    for (const Command& sub : c.subs) words.emplace_back(sub.word, sub.summary);
    // The help dispatcher has no cases, so nothing is offered after the subcommand. The suffix
    // keeps its name apart from the group's own dispatcher.
    out += dispatcher(functionName(c) + "_help", "ruvelo " + c.name + " command", words, {}, "");
    helpCases.emplace_back(c.name, functionName(c) + "_help");
  }
  // This must run before "help" joins top, or help would offer itself as a topic.
  out += dispatcher("_ruvelo__help", "ruvelo command", top, helpCases, "");
  top.emplace_back("help", "show help for a command, e.g. `ruvelo help req show`");
  topCases.emplace_back("help", "_ruvelo__help");

  std::string globals = "  local -a ruvelo_global_flags=(\n";
  for (const Flag& f : tree.globals) globals += "    " + optionSpec(f) + "\n";
  globals += "  )\n";
  std::string main = dispatcher("_ruvelo", "ruvelo command", top, topCases, " \"${ruvelo_global_flags[@]}\"");
  // Inserted after the first line feed, which puts the array inside the body of _ruvelo and ahead
  // of the _arguments call that expands it.
  main.insert(main.find('\n') + 1, globals);
  out += main;
  // When zsh autoloads the file, its body runs as the first call of _ruvelo and has to complete at
  // once. When the file is sourced, it only registers the function.
  return out +
         "if [[ $zsh_eval_context[-1] == loadautofunc ]]; then\n"
         "  _ruvelo \"$@\"\n"
         "else\n"
         "  compdef _ruvelo ruvelo\n"
         "fi\n";
}

}  // namespace docs
