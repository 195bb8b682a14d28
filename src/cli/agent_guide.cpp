/*
 * Builds the Markdown guide that tells a coding agent how to use the ruvelo client and its MCP
 * tools. Most of it is fixed text in three raw string literals, whose characters reach the reader
 * exactly as written. The list of tools is generated from mcp::Groups(), and the result budget
 * comes from mcp::kDefaultMaxResultChars, so neither has to be kept in step by hand. agentGuide
 * joins the pieces on its first call and hands out the same string from then on.
 */
#include "cli/agent_guide.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "cli/mcp/budget.h"
#include "cli/mcp/choice.h"

namespace cli {
namespace {

// Every `ruvelo …` span below is a command an agent may copy; a test runs
// each one through the command tree's flag parsing.
constexpr std::string_view kBeforeTools = R"md(## Ruvelo (product definition, backlog and QA)

This repository's product is managed in Ruvelo: its definition, documents,
requirements and tasks, constraints, test cases, testing campaigns and
defects live in the service, not in this repository. Use the `ruvelo`
command-line client to read the product definition before you change code
and while you change it, and to keep the backlog and test state up to date.
Server and product come from `.ruvelo.json` at the repository root;
credentials come from `ruvelo login` (stored per user) or the `RUVELO_TOKEN`
environment variable.

### Start here

- `ruvelo context -o md`: a briefing on the whole product (structure,
  documents, constraints, open requirements, defects and test state). Read it
  once at the start of every task.
- `ruvelo req show FR-12 -o md`: one requirement or task with its description,
  definition of done, parent and children, linked capabilities, test cases,
  defects and comments. Read it before you implement the item.
- `ruvelo doc show DOC-3 -o md`: a document's full content (a protocol, a
  schema, an interface). Read the documents that a requirement names before
  you write code against them.

When the MCP server is set up for your agent host (`ruvelo init --agents`
registers `ruvelo mcp --read-only` in `.mcp.json`, and in the files of VS
Code, Cursor and Gemini CLI where the repository has their folders), the same
reads, and unless the server runs with `--read-only` the writes, are tools.
By group:

)md";

// Between the tools and the identifiers.
constexpr std::string_view kToolNotes = R"md(
Prefer the tools over the command line when they are offered. A tool result
is never longer than the server's budget (%BUDGET% characters unless it was
started with `--max-result-chars`): a list cut to fit ends with a line
saying "N of M items shown" and the `offset` to call it again with (`offset`
and `limit` page through every list tool), and a longer text ends with a
notice naming where the whole of it is found. Every tool's definition costs
context on every turn: to offer fewer, name the tool groups or tools in the
server's `args`, e.g.
`"args": ["mcp", "--read-only", "--tools", "context,backlog,documents"]`
(`--exclude-tools` leaves tools out instead).
)md";

// After the tools, which the catalogue names.
constexpr std::string_view kAfterTools = R"md(
### Identifiers

Requirements, tasks and constraints are named by a category prefix and a
number, like `FR-12`, `MT-3` or `AC-42`. Use these names in commands, commit
messages and code comments. Defects read like `DF-17`, documents like `DOC-3`.
Test cases are named by their short ID (the first 8 characters of their ID) or
their test identifier (the test function's name, e.g. `TestParseReport`).
Capabilities and components are named by their name.

### Commands

| Command | Purpose |
|---|---|
| `ruvelo req list --open` | requirements and tasks; filter with `--kind`, `--status`, `--category`, `--sprint`, `--active`, `--coarse`, `--search`, `--limit` |
| `ruvelo req list --kind task --sprint current --active` | the tasks planned for the current sprint and activated for work |
| `ruvelo req show FR-12 -o md` | one item in full |
| `ruvelo constraint list --compliance violated` | constraints; filter with `--category`, `--compliance`, `--search` |
| `ruvelo constraint show AC-42 -o md` | one constraint with its description and links |
| `ruvelo doc list --state current` | documents; filter with `--state`, `--format`, `--search` |
| `ruvelo doc show DOC-3 -o md` | a document's content and links |
| `ruvelo doc diff DOC-3 --from 2 --to 3` | what changed between two revisions (default: the latest change) |
| `ruvelo doc get DOC-3 --file schema.json` | a document's content byte for byte, e.g. for a code generator |
| `ruvelo component list` | components with their capabilities |
| `ruvelo capability show "Report parsing" -o md` | one capability with its requirements, constraints and test cases |
| `ruvelo defect list --open` | defects, most critical first; filter with `--criticality`, `--status`, `--search` |
| `ruvelo defect show DF-17 -o md` | one defect with its test case, requirement and comments |
| `ruvelo test list --automatic --search Parse` | test cases; filter with `--manual`, `--component`, `--capability` |
| `ruvelo test show TestParseReport -o md` | one test case with what it covers and its latest results |
| `ruvelo campaign status -o md` | the active testing campaign: results per test case and environment |
| `ruvelo export --file SPECIFICATION.md` | the whole specification as one Markdown document (`--tasks`, `--drafts`, `--documents`) |
| `ruvelo api GET products/{product}/requirements` | any API request, for what no command covers |

### Changing things

Writes are limited by the user's role in the product. A refusal (exit code 2,
naming the role) means the user has to act or a product owner has to grant
the role; do not retry it. Developers may change the status only of items that
a product owner has activated (moved into an active column or planned into a
sprint); the item's `active` field shows it.

| Command | Purpose | Role |
|---|---|---|
| `ruvelo req status FR-12 "In Progress"` | move a requirement or task to another status by name | developer |
| `ruvelo defect status DF-17 Fixed` | move a defect to another status | developer |
| `echo "Done; covered by TestParseReport." \| ruvelo comment add FR-12 --body-file -` | comment on any item, the body from standard input | developer (tester on defects and test cases) |
| `ruvelo defect create --title "Report loses skipped tests" --criticality high --test TestParseReport --req FR-12 --body-file -` | report a defect | tester |
| `ruvelo task create --title "Parse JUnit reports" --parent FR-12` | split a requirement into tasks | owner |
| `go test -json ./... \| ruvelo test sync --dry-run` | list the tests that have no test case yet; run it again without `--dry-run` (with `--req FR-12` or `--capability`) to create them | developer |
| `ruvelo test link TestParseReport --req FR-12` and `ruvelo test unlink TestParseReport --req FR-12` | link a test case to a requirement, capability or component, or remove the link | developer |
| `ruvelo constraint update AC-42 --compliance met` | record that a constraint is met or violated | owner |
| `ruvelo constraint create --title "Reports are parsed in one pass" --category AC` | add a constraint | owner |
| `ruvelo component create --name Ingest` and `ruvelo component update Ingest --body-file -` | add or change a component | owner |
| `ruvelo capability create --name "Report parsing" --component Ingest` and `ruvelo capability update "Report parsing" --name "Test report parsing"` | add or change a capability | owner |
| `ruvelo capability link "Report parsing" FR-12 AC-42` and `ruvelo capability unlink "Report parsing" AC-42` | link requirements and constraints to a capability, or remove links | owner |
| `ruvelo doc create --title "Report format" --format markdown --body-file report.md` and `ruvelo doc update DOC-3 --body-file report.md` | add a document or change it (new content makes a new revision) | owner |
| `ruvelo doc link DOC-3 FR-12`, `ruvelo doc unlink DOC-3 FR-12` and `ruvelo doc restore DOC-3 2` | link a document to requirements, constraints or test cases, remove links, or bring back an earlier revision | owner |

The delete commands need `--yes` and are never to be used unless the user
asked for exactly that deletion. Change only what the task calls for, and tell
the user what you changed in the service.

### Output

`-o md` prints compact Markdown for reading, `-o json` stable fields for
scripts, and the default is a plain table. Exit codes: 0 ok, 1 usage or
configuration error, 2 API or authentication error, 3 not found.

### Working rules

- Constraints are non-negotiable unless the user says otherwise; check them
  when you design a change, not only afterwards.
- A requirement is done when its definition of done holds; its linked test
  cases show how it is verified.
- A current document is the definition to implement and to check against;
  drafts are not binding and superseded documents are history. Documents are
  changed in the service (owner role), never in an exported copy.
- When a requirement is unclear, read its comments and its parent, then ask
  the user rather than inventing scope.
)md";

// Puts each name in backticks, so that Markdown shows it as code, and joins the spans with a comma
// and a space: the names a and b become "`a`, `b`". The names are not escaped, so a backtick
// inside one would end its span early. toolsByGroup calls this once for a group's reads and again
// for its writes.
std::string quoted(const std::vector<std::string>& names) {
  std::vector<std::string> spans;
  for (const std::string& n : names) spans.push_back("`" + n + "`");
  return base::Join(spans, ", ");
}

// One line per group of the catalogue, its reads before its writes.
std::string toolsByGroup() {
  std::string out;
  // Groups appear in the guide in the catalogue's order, so reordering the catalogue reorders this
  // list too.
  for (const mcp::GroupTools& g : mcp::Groups()) {
    std::vector<std::string> reads;
    for (const std::string& t : g.tools) {
      // A tool counts as a read when its name is missing from the group's writes. The comparison
      // is by exact name, so a write that is spelled differently in the two lists would be printed
      // twice, once as a read. The order of g.tools is kept. The search is linear for each tool,
      // which costs little as the guide is built only once.
      if (std::find(g.writes.begin(), g.writes.end(), t) == g.writes.end()) reads.push_back(t);
    }
    std::string line = "`" + std::string(g.group) + "`: " + quoted(reads);
    // The wording depends on which lists are empty. For a group g that reads a and writes b, the
    // line is "`g`: `a`; writes `b`". With no reads it is "`g`: writes `b`", without a stray
    // semicolon, and with no writes it ends after the reads. The writes come straight from
    // g.writes, in that list's order, and not from g.tools.
    if (!g.writes.empty()) line += (reads.empty() ? "writes " : "; writes ") + quoted(g.writes);
    // The list marker and the two-space indent have the same width, so continuation lines that
    // carry the indent stay inside their Markdown list item. Nothing is added between groups here,
    // so the line end that separates two items has to come from base::Wrap.
    out += base::Wrap(line, 78, "- ", "  ");
  }
  return out;
}

}  // namespace

// Returns a reference to a string that lives until the program ends, so callers can keep it
// without copying. The language guarantees that the static is initialised once even when several
// threads make the first call together. The catalogue is read only at that moment, and later
// changes to it would not show in the guide.
const std::string& agentGuide() {
  static const std::string guide = [] {
    // The literal is a read-only view, so the replacement below needs a string of its own to work
    // on.
    std::string notes(kToolNotes);
    const std::string_view placeholder = "%BUDGET%";
    // Swaps the eight characters of the placeholder for the number in decimal: with a limit of
    // 5000, "(%BUDGET% characters" would read "(5000 characters". Only the first occurrence is
    // replaced, so a second one in kToolNotes would reach the reader as it stands. If the
    // placeholder were removed from the text, find would return npos and replace would throw
    // std::out_of_range, so the two must change together.
    notes.replace(notes.find(placeholder), placeholder.size(), std::to_string(mcp::kDefaultMaxResultChars));
    // The order follows the text: kBeforeTools ends with "By group:" and a blank line, ready for
    // the list. kToolNotes and kAfterTools each open with a newline, which leaves a blank line
    // before the paragraph or heading that follows. Without the one in kToolNotes, Markdown would
    // take its first paragraph as part of the last list item.
    return std::string(kBeforeTools) + toolsByGroup() + notes + std::string(kAfterTools);
  }();
  return guide;
}

}  // namespace cli
