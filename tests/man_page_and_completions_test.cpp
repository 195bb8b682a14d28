// The man page and the shell completions that the build wrote from the
// command tree: every command and flag of the tree appears in each, bash
// completes what people type, and man renders the page without a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/fs.h"
#include "cli/app.h"
#include "cli/update/testdir.h"
#include "support/cli.h"
#include "support/mock_service.h"
#include "support/process.h"

namespace {

using testing_support::Outcome;
using testing_support::runTool;

// Holds the generated man page and the bash, zsh and fish completions to the command tree that
// cli::commands() returns. leaves() and globalFlags() flatten the tree into command names and
// flags as typed, and the tests look for each of them in the generated texts, with section()
// narrowing the search to one command's part. Bash's completion is also run: completeInBash()
// builds one script that sources it and prints a line of candidates for each command line. The
// generated files have to be in RUVELO_DOCS_DIR before the tests start.
std::string docsFile(const std::string& name) { return *base::ReadFile(std::string(RUVELO_DOCS_DIR) + "/" + name); }

// The flags of a flag set as they are typed: -o, --output.
std::vector<std::string> spelled(const cli::FlagSet& fs) {
  std::vector<std::string> out;
  for (const cli::FlagSet::Flag* f : fs.All()) out.push_back((f->name.size() == 1 ? "-" : "--") + f->name);
  return out;
}

// The tree as dispatch sees it: every command that runs, with its own flags.
struct leaf {
  std::string name;
  std::vector<std::string> flags;
  std::string details;  // the help after the flags
};
std::vector<leaf> leaves() {
  std::vector<leaf> out;
  const auto add = [&](const cli::Command& c) {
    // A command declares its flags by filling a flag set, so its callback is run on an empty one
    // just to read the names back. A command without a callback has no flags of its own.
    cli::FlagSet fs(c.name, nullptr);
    if (c.flags) c.flags(fs);
    out.push_back({c.name, spelled(fs), c.details ? c.details() : ""});
  };
  for (const cli::Command& c : cli::commands()) {
    if (c.hidden) continue;
    // A group is not listed itself, only its subcommands are. Their names include the group's, as
    // in "req list", and the tests below rely on that blank to split them.
    if (c.subs.empty()) add(c);
    for (const cli::Command& sub : c.subs) add(sub);
  }
  return out;
}
std::vector<std::string> globalFlags() {
  cli::Globals g;
  cli::FlagSet fs("ruvelo", nullptr);
  g.bind(fs);
  return spelled(fs);
}

// Wraps a word in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens the string again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// What bash's completion of ruvelo offers for each command line (its words,
// the last one being completed): the candidates, sorted, joined by blanks.
// The prelude comes first (exports for the ruvelo that completion runs).
std::vector<std::string> completeInBash(const std::vector<std::vector<std::string>>& lines,
                                        const std::string& prelude = "") {
  // The name of the completion function is cut out of what `complete -p` prints, so the test does
  // not depend on it. try then sets the variables bash would set and passes the command, the word
  // being completed and the word before it: for ruvelo req "" COMP_CWORD is 3 - 1 = 2. With no
  // candidates printf still prints an empty line, so each call of try yields exactly one line.
  std::string script = prelude + "source " + quoted(std::string(RUVELO_DOCS_DIR) + "/ruvelo.bash") +
                       "\n"
                       "spec=$(complete -p ruvelo)\n"
                       "fn=${spec##*-F }\n"
                       "fn=${fn%% *}\n"
                       "try() {\n"
                       "  COMP_WORDS=(\"$@\") COMP_CWORD=$(($# - 1)) COMP_LINE=\"$*\" COMP_POINT=${#COMP_LINE} COMPREPLY=()\n"
                       "  \"$fn\" ruvelo \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                       "  printf '%s\\n' \"${COMPREPLY[@]}\" | sort | paste -sd ' '\n"
                       "}\n";
  for (const auto& words : lines) {
    script += "try";
    // Quoting keeps an empty last word as an argument of its own, which is how a case asks for
    // everything that can come next.
    for (const std::string& w : words) script += " " + quoted(w);
    script += "\n";
  }
  // The two options keep the startup files of whoever runs the test, and completions set up there,
  // out of the result.
  const Outcome o = runTool("bash", {"--norc", "--noprofile"}, "", script);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  std::vector<std::string> out;
  size_t start = 0;
  // Empty lines are kept, so that the results match the command lines by index: "FR-1\n\n" gives
  // "FR-1" and "".
  for (size_t nl; (nl = o.out.find('\n', start)) != std::string::npos; start = nl + 1) {
    out.push_back(o.out.substr(start, nl - start));
  }
  return out;
}

// Brings the wanted words into the form in which try prints the candidates.
std::string sortedJoined(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The text from the line that starts with start up to the next line that
// starts with one of the ends.
std::string section(const std::string& text, const std::string& start, std::initializer_list<std::string> ends) {
  // The newline before start ties the match to the beginning of a line. It also means that a start
  // on the very first line of the text is not found.
  size_t from = text.find("\n" + start);
  if (from == std::string::npos) return "";
  from += 1;
  size_t to = text.size();
  // An end that does not occur gives npos, the largest size_t, so min() drops it; with none found
  // the section runs to the end of the text.
  for (const std::string& end : ends) to = std::min(to, text.find("\n" + end, from + start.size()));
  return text.substr(from, to - from);
}

// Hyphens as the man page writes them.
std::string roff(std::string text) {
  // The step of 2 passes the inserted backslash and the hyphen itself; a smaller one would find
  // the same hyphen again without end. "-o" becomes "\-o".
  for (size_t i = 0; (i = text.find('-', i)) != std::string::npos; i += 2) text.insert(i, "\\");
  return text;
}

// Whether a man page text has an item for the flag: bold, with its value
// word in italics when it takes one.
bool manLists(const std::string& text, const std::string& spelled) {
  const std::string flag = roff(spelled);
  // What follows the flag is part of the search, a line end or a blank and a quote, so a flag is
  // not found inside a longer one that begins the same way.
  return text.find(".B " + flag + "\n") != std::string::npos || text.find(".BI \"" + flag + " \"") != std::string::npos;
}

TEST(Completion, BashCompletesCommandsFlagsAndValues) {
  update::TestDir dir;
  // The directory and the file share the prefix "rep", so the cases can tell what is offered:
  // --file gives both, --documents only the directory, and "report." only the file.
  ASSERT_FALSE(base::MkdirAll(dir / "reports", 0755));
  ASSERT_FALSE(base::WriteFileAtomic(dir / "report.xml", "<testsuites/>", 0644, ".t-"));
  const std::string d = dir.path().string();
  // The words are given as bash splits them. It breaks at "=", so --output=j arrives as the three
  // words --output, = and j. The case with --server checks that a global flag's value is not taken
  // for the command.
  const struct {
    std::vector<std::string> words;
    std::string want;
  } cases[] = {
      {{"ruvelo", "re"}, "req"},
      {{"ruvelo", "req", ""}, "create list show status"},
      {{"ruvelo", "req", "list", "--st"}, "--status"},
      {{"ruvelo", "--server", "https://ruvelo.example", "re"}, "req"},
      {{"ruvelo", "req", "list", "-o", ""}, "json md table"},
      {{"ruvelo", "-o", "m"}, "md"},
      {{"ruvelo", "req", "list", "--output", "=", "j"}, "json"},
      {{"ruvelo", "help", "req", ""}, "create list show status"},
      {{"ruvelo", "req", "show", "FR"}, ""},
      {{"ruvelo", "doc", "get", "--file", d + "/rep"}, d + "/report.xml " + d + "/reports"},
      {{"ruvelo", "req", "create", "--body-file", d + "/report."}, d + "/report.xml"},
      {{"ruvelo", "export", "--documents", d + "/rep"}, d + "/reports"},
      {{"ruvelo", "mcp", "--tools", "c"}, "campaigns context"},
      {{"ruvelo", "mcp", "--read-only", "--exclude-tools", "do"}, "documents"},
      {{"ruvelo", "defect", "list", "--criticality", ""}, "critical high low medium"},
      {{"ruvelo", "req", "list", "--kind", "t"}, "task"},
      {{"ruvelo", "constraint", "list", "--compliance", "m"}, "met"},
      {{"ruvelo", "utest", "--env", "linux", d + "/report."}, d + "/report.xml"},
      {{"ruvelo", "test", "sync", d + "/report.xml", d + "/rep"}, d + "/report.xml " + d + "/reports"},
  };
  std::vector<std::vector<std::string>> lines;
  for (const auto& c : cases) lines.push_back(c.words);
  const std::vector<std::string> got = completeInBash(lines);
  // Results and cases are paired by index, so a differing count has to stop the test here.
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], cases[i].want) << sortedJoined(cases[i].words);
  }
}

// Identifiers and status names come from the product through the ruvelo
// being completed; without a service the shell offers nothing, and soon.
TEST(Completion, BashCompletesNamesFromTheProduct) {
  if (testing_support::UnderWindows()) GTEST_SKIP() << testing_support::kShellsCannotStartWindowsPrograms;
  update::TestDir dir;
  const std::string ruvelo = testing_support::RuveloBinary();
  // Held by pointer so that the service can be stopped halfway through the test.
  auto mock = std::make_unique<testing_support::MockService>();
  // Configuration and cache lie in the test's own directory, so no earlier cache can answer for
  // the service.
  const std::string prelude = "export RUVELO_SERVER=" + quoted(mock->url()) +
                              " RUVELO_TOKEN=" + testing_support::kOwnerToken +
                              " RUVELO_PRODUCT=" + testing_support::kDemoProduct +
                              " RUVELO_CONFIG_DIR=" + quoted(dir / "config") +
                              " XDG_CACHE_HOME=" + quoted(dir / "cache") + "\n";
  const std::vector<std::vector<std::string>> lines = {
      {ruvelo, "req", "show", "FR-"},
      {ruvelo, "req", "status", "FR-2", "D"},
      {ruvelo, "defect", "show", "DF-"},
      {ruvelo, "req", "list", "--status", "In"},
  };
  const std::vector<std::string> got = completeInBash(lines, prelude);
  ASSERT_EQ(got.size(), lines.size());
  EXPECT_EQ(got[0], "FR-1 FR-2 FR-3 FR-4 FR-5 FR-6 FR-7");
  EXPECT_EQ(got[1], "Done");
  EXPECT_EQ(got[2], "DF-1 DF-2 DF-3 DF-4 DF-5 DF-6");
  // The blanks come back escaped, so that a status name stays one word on the command line.
  EXPECT_EQ(got[3], "In\\ Progress In\\ Review");

  // A minute's cache answers without the service; a fresh one does not.
  mock.reset();
  // The same prelude means the same cache directory, which the first run has filled.
  EXPECT_EQ(completeInBash({{ruvelo, "req", "show", "FR-"}}, prelude), std::vector<std::string>{got[0]});
  // The later export wins over the one in prelude and names a directory that nothing has filled.
  // The single empty line expected is try's output for no candidates.
  const std::string cold = prelude + "export XDG_CACHE_HOME=" + quoted(dir / "cold") + "\n";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(completeInBash({{ruvelo, "req", "show", "FR-1"}}, cold), std::vector<std::string>{""});
  // The limit covers the start of bash as well as the completion.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

// `ruvelo completion SHELL` prints the very script the build installs.
TEST(Completion, CommandPrintsTheScriptsTheBuildWrote) {
  const testing_support::Ruvelo ruvelo;
  for (const auto& [shell, file] : {std::pair{"bash", "ruvelo.bash"}, {"zsh", "_ruvelo"}, {"fish", "ruvelo.fish"}}) {
    const Outcome o = ruvelo({"completion", shell});
    EXPECT_EQ(o.code, 0) << shell;
    // Compared inside EXPECT_TRUE, so that a failure names the shell and does not print two whole
    // scripts.
    EXPECT_TRUE(o.out == docsFile(file)) << shell;
  }
  const Outcome bad = ruvelo({"completion", "tcsh"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, "ruvelo: usage: ruvelo completion bash|zsh|fish\n");
}

TEST(Completion, EveryCommandAndFlagOfTheTree) {
  const std::vector<std::string> globals = globalFlags();
  // lines and want are filled in step. The wanted answer to this first line is complete only after
  // the loop, which is why it is inserted at the front there.
  std::vector<std::vector<std::string>> lines = {{"ruvelo", ""}};
  std::vector<std::string> want;
  std::vector<std::string> top = {"help"};
  for (const cli::Command& c : cli::commands()) {
    if (c.hidden) continue;
    top.push_back(c.name);
    if (c.subs.empty()) continue;
    std::vector<std::string> words;
    // Drops the group's name and the blank: "req list" loses 3 + 1 characters and leaves "list".
    for (const cli::Command& sub : c.subs) words.push_back(sub.name.substr(c.name.size() + 1));
    lines.push_back({"ruvelo", c.name, ""});
    want.push_back(sortedJoined(words));
  }
  want.insert(want.begin(), sortedJoined(top));
  for (const leaf& l : leaves()) {
    std::vector<std::string> line = {"ruvelo"};
    // Splits the name at its blanks. For "req list" the first turn takes "req" up to 3; the second
    // starts at 4, finds no blank and takes the rest, as substr() stops at the end of the string.
    for (size_t start = 0, blank;; start = blank + 1) {
      blank = l.name.find(' ', start);
      line.push_back(l.name.substr(start, blank - start));
      if (blank == std::string::npos) break;
    }
    // A lone hyphen asks for flags, and both the command's own and the global ones are to be
    // offered.
    line.push_back("-");
    lines.push_back(line);
    std::vector<std::string> flags = l.flags;
    flags.insert(flags.end(), globals.begin(), globals.end());
    want.push_back(sortedJoined(flags));
  }
  EXPECT_EQ(completeInBash(lines), want);

  // zsh: one function per command, naming each of its flags; fish: one
  // line per flag under the condition that the command was typed.
  const std::string zsh = docsFile("_ruvelo");
  const std::string fish = docsFile("ruvelo.fish");
  for (const leaf& l : leaves()) {
    SCOPED_TRACE(l.name);
    // Blanks and hyphens both become underscores, so "req list" is looked up as _ruvelo__req_list.
    std::string function = "_ruvelo__" + l.name;
    std::replace(function.begin(), function.end(), ' ', '_');
    std::replace(function.begin(), function.end(), '-', '_');
    const std::string body = section(zsh, function + "() {", {"}"});
    ASSERT_FALSE(body.empty());
    for (const std::string& f : l.flags) {
      // The bracket that opens the description, with or without "=", ends the flag's name, so a
      // longer flag does not count for a shorter one.
      EXPECT_TRUE(body.find("'" + f + "[") != std::string::npos || body.find("'" + f + "=[") != std::string::npos)
          << f;
      // Fish takes the name without hyphens after -s or -l: "-o" is two characters long and gives
      // " -s o", "--output" gives " -l output".
      const std::string option = (f.size() == 2 ? " -s " : " -l ") + f.substr(f.find_first_not_of('-'));
      EXPECT_NE(fish.find("-n \"__ruvelo_at '" + l.name + "'\"" + option + " "), std::string::npos) << f;
    }
    // "req list" gives the word "list" and the group "req". For "mcp" rfind() returns npos, which
    // plus 1 wraps to 0, so the word is the whole name and the group is empty.
    const std::string word = l.name.substr(l.name.rfind(' ') + 1);
    const std::string group = l.name.find(' ') == std::string::npos ? "" : l.name.substr(0, l.name.find(' '));
    EXPECT_NE(zsh.find("    '" + word + ":"), std::string::npos);
    EXPECT_NE(fish.find("-n \"__ruvelo_at '" + group + "'\" -a '" + word + "'"), std::string::npos);
  }
  for (const std::string& f : globals) {
    EXPECT_TRUE(zsh.find("    '" + f + "[") != std::string::npos || zsh.find("    '" + f + "=[") != std::string::npos)
        << f;
    const std::string option = (f.size() == 2 ? " -s " : " -l ") + f.substr(f.find_first_not_of('-'));
    // Global flags hang on a condition of their own rather than on one command's.
    EXPECT_NE(fish.find("-n \"__ruvelo_takes_flags\"" + option + " "), std::string::npos) << f;
  }
}

TEST(ManPage, ListsEveryCommandAndFlagAndRendersWithoutWarnings) {
  const std::string page = docsFile("ruvelo.1");
  for (const leaf& l : leaves()) {
    SCOPED_TRACE(l.name);
    // The heading is sought without its closing quote, so more text may follow the command's name
    // on that line.
    const std::string text = section(page, ".SS \"ruvelo " + roff(l.name), {".SS", ".SH"});
    ASSERT_FALSE(text.empty());
    for (const std::string& f : l.flags) EXPECT_TRUE(manLists(text, f)) << f;
    // A command without details passes here, since an empty string is found in any text.
    EXPECT_NE(text.find(roff(l.details)), std::string::npos);
  }
  const std::string globals = section(page, ".SH \"GLOBAL FLAGS\"", {".SH"});
  for (const std::string& f : globalFlags()) EXPECT_TRUE(manLists(globals, f)) << f;

  // With --warnings man reports formatting problems on standard error, so that has to stay empty.
  // The fixed output encoding makes the rendering independent of the locale.
  const Outcome o = runTool("man", {"--warnings", "-E", "UTF-8", "-l", std::string(RUVELO_DOCS_DIR) + "/ruvelo.1"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_NE(o.out.find("ruvelo req list"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("EXIT STATUS"), std::string::npos);
  // The exact blanks and the line end matter: a table run together into a paragraph would not
  // match.
  EXPECT_NE(o.out.find("  campaigns   campaign_status\n"), std::string::npos) << "the columns of mcp's tool groups";
}

// The page names the licence and the copyright holders as LICENSE does.
TEST(ManPage, NamesTheLicenceOfLICENSE) {
  const std::string license = *base::ReadFile(std::string(RUVELO_SOURCE_DIR) + "/LICENSE");
  const std::string name = license.substr(0, license.find('\n'));
  const size_t at = license.find("Copyright ");
  const std::string holders = license.substr(at, license.find('\n', at) - at);
  EXPECT_EQ(name, "MIT License");
  const std::string text = section(docsFile("ruvelo.1"), ".SH COPYRIGHT", {".SH"});
  EXPECT_NE(text.find(holders + ".\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" " + name + ". "), std::string::npos) << text;
}

}  // namespace
