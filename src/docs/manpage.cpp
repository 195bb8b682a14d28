/*
 * Renders the command tree as the roff source of a single man page. ManPage places the generated
 * parts, the command sections and the global flags, between passages of fixed text; commandSection
 * and flagItem write those parts. Names and help texts from the tree pass through Roff, while the
 * fixed text carries its own escapes. Pieces are simply appended, so each has to end its last
 * line: roff recognizes a request only at the start of one.
 */
#include "docs/manpage.h"

#include "docs/roff.h"

namespace docs {
namespace {

// One flag as a tagged paragraph: its spelling and value word, then its help.
std::string flagItem(const Flag& f) {
  // .TP takes the following line as the tag and the text after it as the indented body.
  std::string item = ".TP\n.B " + Roff(f.Spelling());
  // .BI alternates bold and italic and joins its arguments without a gap, so the blank after the
  // spelling sits inside the quotes. "--output" with the word "string" prints the flag in bold, a
  // blank, then "string" in italics.
  if (f.TakesValue()) item = ".TP\n.BI \"" + Roff(f.Spelling()) + " \" " + f.valueName;
  // The default note brings its own leading blank, so none is added here.
  return item + "\n" + Roff(f.usage + f.defaultNote) + "\n";
}

// c.details must end with a newline, since .fi follows it directly; otherwise .fi would be printed
// as text and filling would stay off for the rest of the page.
std::string commandSection(const Command& c) {
  std::string title = "ruvelo " + c.name;
  if (!c.args.empty()) title += " " + c.args;
  std::string out = ".SS \"" + Roff(title) + "\"\n" + Roff(c.summary) + "\n";
  for (const Flag& f : c.flags) out += flagItem(f);
  // Kept as help lays it out: its columns line up with blanks.
  if (!c.details.empty()) out += ".PP\n.nf\n" + Roff(c.details) + ".fi\n";
  return out;
}

}  // namespace

std::string ManPage(const Tree& tree) {
  // The date argument of .TH is empty, so the page depends on the tree alone and not on the day of
  // the build.
  std::string page =
      ".\\\" The manual page of ruvelo, written from its command tree when ruvelo is built.\n"
      ".TH RUVELO 1 \"\" \"ruvelo\" \"User Commands\"\n"
      ".SH NAME\n"
      "ruvelo \\- command line client for Ruvelo\n"
      ".SH SYNOPSIS\n"
      ".B ruvelo\n"
      ".RI [ \"global flags\" ]\n"
      ".I command\n"
      ".RI [ arguments ]\n"
      ".br\n"
      ".B ruvelo help\n"
      ".RI [ command \" \" [ subcommand ]]\n"
      ".SH DESCRIPTION\n"
      ".B ruvelo\n"
      "is the command\\-line client of the Ruvelo service, which holds a software product's definition, backlog "
      "and QA state: requirements and tasks, constraints, documents, components and capabilities, test cases, "
      "testing campaigns, defects and comments.\n"
      "It prints them as a table, Markdown or JSON, changes them where the user's role allows, records automated "
      "test results, and serves AI agents over the Model Context Protocol.\n"
      ".PP\n"
      "Flags take one or two hyphens; a value follows after \\(lq=\\(rq or as the next argument.\n"
      "Flags may follow positional arguments, and the global flags may also stand before the command.\n"
      ".SH COMMANDS\n";
  for (const Command& c : tree.commands) {
    if (!c.IsGroup()) {
      page += commandSection(c);
      continue;
    }
    // Roff is applied to the name only, which keeps the \\fI and \\fR font changes working. A
    // group shows just its summary, closed with a full stop here; flags and details come with its
    // subcommands.
    page += ".SS \"ruvelo " + Roff(c.name) + " \\fIcommand\\fR\"\n" + Roff(c.summary) + ".\n";
    for (const Command& sub : c.subs) page += commandSection(sub);
  }
  page += ".SH \"GLOBAL FLAGS\"\n";
  for (const Flag& f : tree.globals) page += flagItem(f);
  // Nothing below is read from the tree, so a changed variable, path or exit status has to be
  // edited here too. \\e prints a backslash: %APPDATA%\\eruvelo appears as %APPDATA%\ruvelo.
  page +=
      ".SH ENVIRONMENT\n"
      ".TP\n.B RUVELO_SERVER\nthe Ruvelo server URL\n"
      ".TP\n.B RUVELO_PRODUCT\nthe product ID\n"
      ".TP\n.B RUVELO_OUTPUT\nthe output format: table, md or json\n"
      ".TP\n.B RUVELO_TOKEN\na personal access token, used instead of the one stored by \\fBruvelo login\\fR\n"
      ".TP\n.B RUVELO_ALLOW_HTTP\nallow plain HTTP to non\\-local servers\n"
      ".TP\n.B RUVELO_CONFIG_DIR\nthe directory of the user file instead of \\fI~/.config/ruvelo\\fR "
      "(\\fI%APPDATA%\\eruvelo\\fR on Windows)\n"
      ".TP\n.B RUVELO_NO_UPDATE_CHECK\nnever look for a newer release in the background\n"
      ".TP\n.B RUVELO_RELEASES_URL\nthe release site that \\fBruvelo update\\fR reads\n"
      ".SH FILES\n"
      ".TP\n.I .ruvelo.json\nthe repository file naming server and product, found upward from the working "
      "directory (above the git work tree, only one owned by the user or root); written by \\fBruvelo init\\fR\n"
      ".TP\n.I ~/.config/ruvelo/config.json\nthe user file holding one token per server "
      "(\\fI%APPDATA%\\eruvelo\\econfig.json\\fR on Windows)\n"
      ".SH \"EXIT STATUS\"\n"
      ".TP\n.B 0\nsuccess\n"
      ".TP\n.B 1\nusage or configuration error\n"
      ".TP\n.B 2\nservice, authentication or transport error\n"
      ".TP\n.B 3\nnot found\n"
      ".TP\n.B 4\ntests failed (\\fButest \\-\\-exit\\-code\\fR)\n"
      ".SH COPYRIGHT\n"
      "Copyright (c) 2026 The Ruvelo authors.\n"
      "ruvelo is released under the MIT License. Its text is in the file LICENSE of the source and of the release "
      "archive, and in \\fI/usr/share/doc/ruvelo/copyright\\fR where the Debian package installed ruvelo.\n"
      ".SH \"SEE ALSO\"\n"
      "\\fBruvelo help\\fR \\fIcommand\\fR prints the help of a command; \\fBruvelo agent\\-guide\\fR explains "
      "ruvelo to AI agents.\n";
  return page;
}

}  // namespace docs
