/*
 * Builds the bash completion script as one string: lookup tables generated from the command tree,
 * followed by a fixed block of shell functions that read them. BashCompletion fills the tables,
 * while valueKind and operandKinds put completion descriptions into the short word form that
 * _ruvelo_complete_value matches on. At completion time _ruvelo walks the words typed so far to
 * find the command and its operand count, then looks up tables by that command's name. Table
 * names, the command|flag keys and the kind words must therefore agree between the C++ code and
 * the shell text.
 */
#include "base/text.h"
#include "docs/completion.h"
#include "docs/shell_words.h"

namespace docs {
namespace {

// What a flag's value or an operand completes to, in the words of the
// script: "words table md json", "file", "directory", "product
// requirements" (what `ruvelo __complete requirements` prints) or "any" (a
// value, but nothing to offer).
std::string valueKind(const cli::ValueCompletion& c) {
  using Kind = cli::ValueCompletion::Kind;
  // The result is never empty: _ruvelo_value treats an empty kind as a flag without a value. "any"
  // matches no case in _ruvelo_complete_value, so it offers nothing, yet still makes the parser
  // skip the flag's value.
  switch (c.kind) {
    // compgen -W splits this list on blanks again, so a choice that holds a blank would be offered
    // as two.
    case Kind::words: return "words " + base::Join(c.words, " ");
    case Kind::file: return "file";
    case Kind::directory: return "directory";
    // Needs at least one word, since front() on an empty vector is undefined; further words are
    // ignored.
    case Kind::product: return "product " + c.words.front();
    default: return "any";
  }
}

// The operands' kinds, each with ":" for its blanks, separated by blanks.
std::string operandKinds(const Command& c) {
  std::string out;
  for (const cli::ValueCompletion& operand : c.operands) {
    std::string kind = valueKind(operand);
    for (char& ch : kind) {
      // _ruvelo_operand splits the entry on blanks and turns ":" back into blanks afterwards. The
      // kinds "words table md" and "file" become "words:table:md file": operand 0 reads "words
      // table md", and operand 5 is clamped to index 1, "file". A choice holding ":" would come
      // back with a blank in its place.
      if (ch == ' ') ch = ':';
    }
    out += (out.empty() ? "" : " ") + kind;
  }
  return out;
}

// Joined by blanks for compgen -W, hyphens included, so that the word being typed matches by
// prefix; an empty list gives an empty string.
std::string spellings(const std::vector<Flag>& flags) {
  std::string out;
  for (const Flag& f : flags) out += (out.empty() ? "" : " ") + f.Spelling();
  return out;
}

// The words after "ruvelo" up to the one being completed name the command:
// global flags and their values may come first, a group is followed by its
// subcommand, and flags with a value consume the next word unless the value
// was joined with "=" (which bash splits off as a word of its own).
constexpr const char* kBashFunctions = R"bash(
# The completion kind of the value of flag $2 of command $1; fails when the
# flag takes no value.
_ruvelo_value() {
  local name=${2#-}
  name=${name#-}
  local kind=${_ruvelo_values["$1|$name"]-${_ruvelo_values["|$name"]-}}
  [[ -n $kind ]] && printf '%s\n' "$kind"
}

# The completion kind of operand $2 (counted from 0) of command $1; the
# last kind serves every later operand. Fails when the command has none.
_ruvelo_operand() {
  local -a kinds
  read -r -a kinds <<<"${_ruvelo_operands[$1]-}"
  ((${#kinds[@]})) || return 1
  local i=$2
  ((i < ${#kinds[@]})) || i=$((${#kinds[@]} - 1))
  printf '%s\n' "${kinds[i]//:/ }"
}

# Fills COMPREPLY with the values of kind $1 that start with $2, each
# preceded by $3. Names from the product come from the ruvelo being
# completed, quoted for the shell (status names hold blanks).
_ruvelo_complete_value() {
  local -a found=()
  local word
  case $1 in
    words\ *) mapfile -t found < <(compgen -W "${1#words }" -- "$2") ;;
    file) compopt -o filenames 2>/dev/null; mapfile -t found < <(compgen -f -- "$2") ;;
    directory) compopt -o filenames 2>/dev/null; mapfile -t found < <(compgen -d -- "$2") ;;
    product\ *)
      while IFS= read -r word; do
        [[ $word == "$2"* ]] && found+=("$(printf '%q' "$word")")
      done < <("${COMP_WORDS[0]}" __complete "${1#product }" 2>/dev/null)
      ;;
  esac
  COMPREPLY=("${found[@]/#/$3}")
}

_ruvelo() {
  COMPREPLY=()
  local cur=${COMP_WORDS[COMP_CWORD]} cmd= expect= i w kind operands=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    w=${COMP_WORDS[i]}
    if [[ $w == = ]]; then
      ((i++))
      expect=
      continue
    fi
    if [[ -n $expect ]]; then
      expect=
      continue
    fi
    case $w in
      --) return ;;
      -*) _ruvelo_value "$cmd" "$w" >/dev/null && expect=1 ;;
      *)
        if [[ -z $cmd ]]; then
          cmd=$w
        elif [[ $cmd == help || -n ${_ruvelo_subcommands[$cmd]+set} ]]; then
          cmd+=" $w"
        else
          ((operands++))
        fi
        ;;
    esac
  done

  # The value of a flag: after it, after "flag=", or joined to it.
  if [[ $cur == = ]] && ((COMP_CWORD > 1)); then
    kind=$(_ruvelo_value "$cmd" "${COMP_WORDS[COMP_CWORD-1]}") && _ruvelo_complete_value "$kind" "" ""
    return
  fi
  if ((COMP_CWORD > 2)) && [[ ${COMP_WORDS[COMP_CWORD-1]} == = ]]; then
    kind=$(_ruvelo_value "$cmd" "${COMP_WORDS[COMP_CWORD-2]}") && _ruvelo_complete_value "$kind" "$cur" ""
    return
  fi
  if [[ -n $expect ]]; then
    kind=$(_ruvelo_value "$cmd" "${COMP_WORDS[COMP_CWORD-1]}") && _ruvelo_complete_value "$kind" "$cur" ""
    return
  fi
  if [[ $cur == -*=* ]]; then
    kind=$(_ruvelo_value "$cmd" "${cur%%=*}") && _ruvelo_complete_value "$kind" "${cur#*=}" "${cur%%=*}="
    return
  fi

  local candidates=
  case $cmd in
    '')
      candidates="$_ruvelo_commands help"
      [[ $cur == -* ]] && candidates=${_ruvelo_flags['*']}
      ;;
    help) candidates=$_ruvelo_commands ;;
    help\ *\ *) ;;
    help\ *) candidates=${_ruvelo_subcommands[${cmd#help }]-} ;;
    *)
      if [[ -n ${_ruvelo_subcommands[$cmd]+set} ]]; then
        candidates=${_ruvelo_subcommands[$cmd]}
      elif [[ $cur == -* && -n ${_ruvelo_flags[$cmd]+set} ]]; then
        candidates="${_ruvelo_flags[$cmd]} ${_ruvelo_flags['*']}"
      elif kind=$(_ruvelo_operand "$cmd" "$operands"); then
        _ruvelo_complete_value "$kind" "$cur" ""
        return
      fi
      ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$cur")
}

complete -F _ruvelo ruvelo
)bash";

}  // namespace

std::string BashCompletion(const Tree& tree) {
  std::string commands;
  std::string subs;
  // The '*' entry is offered alone while no command has been typed, and is appended to a command's
  // own flags after that.
  std::string flags = "  ['*']=" + SingleQuoted(spellings(tree.globals)) + "\n";
  std::string values;
  std::string operands;
  // Keys leave out the hyphens because _ruvelo_value strips one or two before its lookup, so both
  // ways of typing a flag find the same entry. Flag "output" of "req list" is stored under "req
  // list|output".
  const auto addValues = [&](const std::string& command, const std::vector<Flag>& list) {
    for (const Flag& f : list) {
      // A boolean flag must have no entry: the failed lookup is what tells _ruvelo that the next
      // word is not its value.
      if (!f.TakesValue()) continue;
      values += "  [" + SingleQuoted(command + "|" + f.name) + "]=" + SingleQuoted(valueKind(f.completion)) + "\n";
    }
  };
  // An empty command gives keys such as "|output", which _ruvelo_value falls back to when the
  // command has no entry of its own; a command's flag thus wins over a global one of the same
  // name.
  addValues("", tree.globals);
  for (const Command& c : tree.commands) {
    commands += (commands.empty() ? "" : " ") + c.name;
    // The presence of a group's key, not its value, makes _ruvelo append the next word to the
    // command instead of counting it as an operand.
    if (c.IsGroup()) {
      std::string words;
      // Only the last word is offered, because the group's name already stands on the command
      // line.
      for (const Command& sub : c.subs) words += (words.empty() ? "" : " ") + sub.word;
      subs += "  [" + SingleQuoted(c.name) + "]=" + SingleQuoted(words) + "\n";
    }
  }
  // Leaf names are full, such as "req list", the same string that _ruvelo builds by joining the
  // group and its subcommand with one blank.
  for (const Command* c : Leaves(tree)) {
    // Written even for a command without flags of its own: _ruvelo offers the global flags after a
    // command only if this key is set.
    flags += "  [" + SingleQuoted(c->name) + "]=" + SingleQuoted(spellings(c->flags)) + "\n";
    addValues(c->name, c->flags);
    // Without an entry _ruvelo_operand reads an empty list and fails, which leaves the candidates
    // empty.
    if (!c->operands.empty()) {
      operands += "  [" + SingleQuoted(c->name) + "]=" + SingleQuoted(operandKinds(*c)) + "\n";
    }
  }
  // declare needs -g because completion scripts are often sourced from inside a function, where
  // the tables would otherwise be local and gone by the time _ruvelo runs. -A makes them
  // associative, as their keys are strings.
  return "# bash completion for ruvelo, written from its command tree when ruvelo is built.\n\n"
         "_ruvelo_commands=" + SingleQuoted(commands) + "\n" +
         "# The subcommands of each group.\n"
         "declare -gA _ruvelo_subcommands=(\n" + subs + ")\n" +
         "# The flags of each command; those of '*' are the global flags.\n"
         "declare -gA _ruvelo_flags=(\n" + flags + ")\n" +
         "# What the value of each flag that takes one completes to, by command|flag.\n"
         "declare -gA _ruvelo_values=(\n" + values + ")\n" +
         "# What each operand of a command completes to, by position, as in _ruvelo_values\n"
         "# with \":\" for blanks; the last serves every later operand.\n"
         "declare -gA _ruvelo_operands=(\n" + operands + ")\n" + kBashFunctions;
}

}  // namespace docs
