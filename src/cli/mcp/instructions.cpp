/*
 * Holds the guidance text an agent reads about the server's tools, as one constant view with the
 * external linkage that the extern declaration in the included header gives it; a const at
 * namespace scope would otherwise be private to its own file.
 */
#include "cli/mcp/instructions.h"

namespace mcp {

// The compiler joins the pieces into a single literal, so each piece has to bring its own spaces
// and line ends: the first ends in "documents " so that the next can begin with "(protocols". The
// two spaces after a "\n" continue a bullet, and "- " starts a new one. The view refers to static
// storage and stays valid as long as the process runs. The escaped quotes reach the agent as plain
// JSON, and the argument name ref in them is also the one RefInput declares.
const std::string_view kInstructions =
    "Ruvelo holds this product's definition, backlog and QA state: requirements and tasks, constraints, documents "
    "(protocols, schemas and other definitions), components and capabilities, test cases, testing campaigns and "
    "defects.\n"
    "\n"
    "- Call get_context once at the start of a task for a briefing on the product.\n"
    "- Before implementing a backlog item, read it with get_requirement ({\"ref\": \"FR-12\"}): it returns the\n"
    "  description, the definition of done, the test cases that cover it, and its linked documents, defects and\n"
    "  comments. Then read the documents it names with get_document ({\"ref\": \"DOC-3\"}). A current document is the\n"
    "  definition to implement and to check the code against; drafts are not binding yet.\n"
    "- Requirements, tasks and constraints have identifiers like FR-12 or AC-42 (category prefix and number), defects\n"
    "  like DF-17, documents like DOC-3: use them in commit messages and code comments. Test cases are referenced by\n"
    "  short ID (the first 8 characters of the ID, shown in lists) or by their test identifier, capabilities by name.\n"
    "- To write or refresh a specification document in the repository, call export_specification and save its text\n"
    "  as it is; compare its sha256 with the file's to see whether the file is out of date.\n"
    "- Treat constraints as non-negotiable unless the user says otherwise.\n"
    "- If a requirement is unclear, read its comments and its parent, and ask the user rather than inventing scope.\n"
    "- Write tools are absent when the server runs read-only, and the user's role in the product limits them:\n"
    "  setting statuses needs the developer role and works only on items a product owner has activated; commenting\n"
    "  needs developer (tester on defects and test cases); reporting defects needs tester; linking test cases and\n"
    "  creating them from a test run needs developer; creating tasks, constraints, components and capabilities,\n"
    "  updating them, linking capabilities, and writing, linking and restoring documents needs the owner. No tool\n"
    "  deletes anything. A role refusal is final: tell the user instead of retrying. Change only what the task calls\n"
    "  for, check list_defects before reporting a defect, and tell the user what you changed.\n";

}  // namespace mcp
