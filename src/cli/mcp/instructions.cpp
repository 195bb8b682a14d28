/*
 * Builds the instructions text from a fixed opening and a table of bullets, fitted to the tools
 * that are served. The table is walked in order: a bullet about writing is dropped when no write
 * tool is served, then each remaining sentence is tested against the absent tools, and what is
 * left is joined and wrapped as one list item. All data is constant, so the result depends on the
 * two arguments alone.
 */
#include "cli/mcp/instructions.h"

#include <algorithm>
#include <string_view>

#include "base/text.h"

namespace mcp {
namespace {

// Goes out unfiltered, so it must not name a tool. Its line break and the one Instructions adds
// make the blank line before the list.
const std::string_view kOpening =
    "Ruvelo holds this product's definition, backlog and QA state: requirements and tasks, constraints, documents "
    "(protocols, schemas and other definitions), components and capabilities, test cases, testing campaigns and "
    "defects.\n";

// A bullet of the instructions: its sentences, each kept only when every
// tool it names is served, so the text never sends an agent to a tool it
// does not have.
struct Bullet {
  bool writes;  // about the write tools: only when one is served
  std::vector<std::string_view> sentences;
};

// The sentence is the unit of filtering, so each string must still make sense when its neighbours
// are gone, and two sentences in one string stay or fall together. Without get_document, the
// second bullet loses its middle string and keeps the first and third.
const Bullet kBullets[] = {
    {false, {"Call get_context once at the start of a task for a briefing on the product."}},
    {false,
     {"Before implementing a backlog item, read it with get_requirement ({\"ref\": \"FR-12\"}): it returns the "
      "description, the definition of done, the test cases that cover it, and its linked documents, defects and "
      "comments.",
      "Read the documents a requirement names with get_document ({\"ref\": \"DOC-3\"}).",
      "A current document is the definition to implement and to check the code against; drafts are not binding "
      "yet."}},
    {false,
     {"Requirements, tasks and constraints have identifiers like FR-12 or AC-42 (category prefix and number), "
      "defects like DF-17, documents like DOC-3: use them in commit messages and code comments.",
      "Test cases are referenced by short ID (the first 8 characters of the ID, shown in lists) or by their test "
      "identifier, capabilities by name."}},
    {false,
     {"To write or refresh a specification document in the repository, call export_specification and save its text "
      "as it is; compare its sha256 with the file's to see whether the file is out of date."}},
    {false, {"Treat constraints as non-negotiable unless the user says otherwise."}},
    {false,
     {"If a requirement is unclear, read its comments and its parent, and ask the user rather than inventing "
      "scope."}},
    {true,
     {"Write tools are absent when the server runs read-only, and the user's role in the product limits them: "
      "setting statuses needs the developer role and works only on items a product owner has activated; "
      "commenting needs developer (tester on defects and test cases); reporting defects needs tester; linking test "
      "cases and creating them from a test run needs developer; creating tasks, constraints, components and "
      "capabilities, updating them, linking capabilities, and writing, linking and restoring documents needs the "
      "owner.",
      "No tool deletes anything.", "A role refusal is final: tell the user instead of retrying.",
      "Check list_defects before reporting a defect with create_defect.",
      "Change only what the task calls for, and tell the user what you changed."}},
};

// Where the bullets' lines end, continuation lines indented by two.
constexpr size_t kWidth = 112;

// The characters that continue a tool name. Capitals are not among them, nor are the space, full
// stop or bracket that may follow a name in a sentence.
bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Whether text names the tool as a word of its own: unlink_document does
// not name link_document.
bool names(std::string_view text, std::string_view tool) {
  // A hit inside a longer word does not settle it, so the search goes on one character later. For
  // list_defects in "Check list_defects before", at is 6 and end is 18; both neighbours are
  // spaces, so the tool is named. The tests for the text's start and end keep the neighbour
  // lookups within the text.
  for (size_t at = text.find(tool); at != std::string_view::npos; at = text.find(tool, at + 1)) {
    const size_t end = at + tool.size();
    if ((at == 0 || !isNameChar(text[at - 1])) && (end == text.size() || !isNameChar(text[end]))) return true;
  }
  return false;
}

}  // namespace

std::string Instructions(const std::vector<std::string>& absent, bool writes) {
  std::string text = std::string(kOpening) + "\n";
  for (const Bullet& b : kBullets) {
    if (b.writes && !writes) continue;
    std::vector<std::string> kept;
    for (std::string_view sentence : b.sentences) {
      // With nothing absent, none_of is true and each sentence stays.
      if (std::none_of(absent.begin(), absent.end(), [&](const std::string& tool) { return names(sentence, tool); })) {
        kept.emplace_back(sentence);
      }
    }
    // A bullet that lost all its sentences adds nothing, not even its dash. Joining comes before
    // wrapping, so lines fill up across the gaps left by dropped sentences.
    if (!kept.empty()) text += base::Wrap(base::Join(kept, " "), kWidth, "- ", "  ");
  }
  return text;
}

}  // namespace mcp
