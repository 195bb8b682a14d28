// `ruvelo mcp --tools`, `--exclude-tools` and `--read-only`: which tools a
// server lists and answers in either era of the protocol, what its
// instructions say, and names that match nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "base/text.h"
#include "support/mcp_product.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::Not;
using Era = McpSession::Era;

// Every call to offer starts a fresh session with its own flags, so one case cannot influence the
// next and the cases may run in any order.
class McpToolChoice : public McpProductTest {
 protected:
  // What a server started with these flags lists, and its instructions:
  // from the handshake in the legacy era, from discovery in the modern one.
  struct Offer {
    // Kept in the order the server lists them, because the tests compare the sequence and not just
    // the set.
    std::vector<std::string> tools;
    std::string instructions;
  };
  static Offer offer(const std::vector<std::string>& flags, Era era) {
    McpSession s(mcp(flags), era);
    Offer o;
    // In the legacy era this is also the handshake, so it has to come before tools/list. In the
    // modern era no initialize is sent at all, and the instructions come from an ordinary request.
    o.instructions = era == Era::legacy ? s.initialize()["result"]["instructions"]
                                        : s.request("server/discover", json::Value::object())["result"]["instructions"];
    const json::Value list = s.request("tools/list", json::Value::object());
    for (const json::Value& t : list["result"]["tools"]) o.tools.push_back(t["name"]);
    return o;
  }
};

// Reads come first, then writes. The order matters: the expected text of the unknown-name error
// joins this list, so the two constants together must follow the order in which the server names
// its tools.
std::vector<std::string> everyTool() {
  std::vector<std::string> all = kReadTools;
  all.insert(all.end(), kWriteTools.begin(), kWriteTools.end());
  return all;
}

// Matches whole words only. An underscore counts as a word character, so get_document is not found
// inside get_documents, and a longer name does not count as a mention of a shorter one. The name
// goes into the pattern unescaped, which works while tool names hold just letters and underscores.
bool namesTool(const std::string& text, const std::string& tool) {
  return std::regex_search(text, std::regex("\\b" + tool + "\\b"));
}

TEST_F(McpToolChoice, ListsTheChosenToolsInCatalogueOrderAndInstructionsThatNameNoOther) {
  // Each row pairs flags with the exact list expected. A group's tools need not be neighbours:
  // context supplies get_context and export_specification, and with backlog chosen too, the
  // requirement and constraint reads land between them. Exclusions are taken from the chosen set,
  // so backlog minus its four constraint tools leaves five.
  const struct {
    std::vector<std::string> flags;
    std::vector<std::string> tools;
  } cases[] = {
      {{"--tools", "context,backlog,documents", "--read-only"},
       {"get_context", "list_requirements", "get_requirement", "list_constraints", "get_constraint",
        "export_specification", "list_documents", "get_document", "document_revisions", "document_diff"}},
      {{"--tools", "documents"},
       {"list_documents", "get_document", "document_revisions", "document_diff", "create_document", "update_document",
        "link_document", "unlink_document", "restore_document"}},
      // Groups and names mixed, with blanks and an empty entry; the order
      // is the catalogue's, not the list's.
      {{"--tools", " campaign_status, quality,get_requirement,"},
       {"get_requirement", "list_defects", "get_defect", "list_test_cases", "get_test_case", "campaign_status",
        "create_defect", "set_defect_status", "link_test_case", "unlink_test_case", "sync_test_cases"}},
      {{"--read-only", "--tools", "quality,get_requirement"},
       {"get_requirement", "list_defects", "get_defect", "list_test_cases", "get_test_case"}},
      {{"--exclude-tools", "structure,quality,campaigns,documents,backlog"}, {"get_context", "export_specification"}},
      {{"--exclude-tools", "backlog,get_document", "--read-only"},
       {"get_context", "get_structure", "export_specification", "get_capability", "list_defects", "get_defect",
        "list_test_cases", "get_test_case", "campaign_status", "list_documents", "document_revisions",
        "document_diff"}},
      {{"--tools", "backlog", "--exclude-tools", "list_constraints,get_constraint,create_constraint,update_constraint"},
       {"list_requirements", "get_requirement", "set_requirement_status", "create_backlog_item", "add_comment"}},
  };
  for (const auto& c : cases) {
    const std::string label = base::Join(c.flags, " ");
    // Worked out from the expected tools, not from the flags. The row that excludes every group
    // but context has no --read-only, yet leaves only two read tools, so writes is false and the
    // paragraph on write tools must be missing there as well.
    const bool writes = std::any_of(c.tools.begin(), c.tools.end(), [](const std::string& t) {
      return std::find(std::begin(kWriteTools), std::end(kWriteTools), t) != std::end(kWriteTools);
    });
    for (const Era era : {Era::legacy, Era::modern}) {
      const Offer o = offer(c.flags, era);
      // Comparing vectors catches a wrong order and a tool listed twice, as well as a missing or
      // extra one.
      EXPECT_EQ(o.tools, c.tools) << label;
      // Only the tools left out are looked for. A served tool may go unmentioned in the
      // instructions, but naming one the client cannot call would send it to an unknown tool.
      for (const std::string& tool : everyTool()) {
        if (std::find(c.tools.begin(), c.tools.end(), tool) == c.tools.end()) {
          EXPECT_FALSE(namesTool(o.instructions, tool)) << label << ": " << tool << " in\n" << o.instructions;
        }
      }
      // Checks both directions at once: the paragraph must be there when a write tool is served
      // and must be gone when none is.
      EXPECT_EQ(o.instructions.find("Write tools are absent") != std::string::npos, writes) << label;
      // This advice stays whatever is served, even for --tools documents, which offers no
      // constraint tool.
      EXPECT_THAT(o.instructions, HasSubstr("Treat constraints as non-negotiable")) << label;
    }
  }
}

TEST_F(McpToolChoice, InstructionsKeepOnlyWhatTheServedToolsAnswer) {
  // Compared for equality below, so any change to the wording or line breaks of the served
  // instructions has to be repeated here. The first three literals join without a break into one
  // long line. The closing newline belongs to the text, since the paragraph on write tools is
  // appended straight after it.
  const std::string backlogReads = R"(Ruvelo holds this product's definition, backlog and QA state: requirements and tasks, )"
                                   R"(constraints, documents (protocols, schemas and other definitions), components and )"
                                   R"(capabilities, test cases, testing campaigns and defects.

- Before implementing a backlog item, read it with get_requirement ({"ref": "FR-12"}): it returns the
  description, the definition of done, the test cases that cover it, and its linked documents, defects and
  comments. A current document is the definition to implement and to check the code against; drafts are not
  binding yet.
- Requirements, tasks and constraints have identifiers like FR-12 or AC-42 (category prefix and number), defects
  like DF-17, documents like DOC-3: use them in commit messages and code comments. Test cases are referenced by
  short ID (the first 8 characters of the ID, shown in lists) or by their test identifier, capabilities by name.
- Treat constraints as non-negotiable unless the user says otherwise.
- If a requirement is unclear, read its comments and its parent, and ask the user rather than inventing scope.
)";
  EXPECT_EQ(offer({"--tools", "backlog", "--read-only"}, Era::legacy).instructions, backlogReads);
  // With write tools come their rules, without the advice on reporting
  // defects when no defect tool is served.
  EXPECT_EQ(offer({"--tools", "backlog"}, Era::modern).instructions, backlogReads + R"(- Write tools are absent when the server runs read-only, and the user's role in the product limits them: setting
  statuses needs the developer role and works only on items a product owner has activated; commenting needs
  developer (tester on defects and test cases); reporting defects needs tester; linking test cases and creating
  them from a test run needs developer; creating tasks, constraints, components and capabilities, updating them,
  linking capabilities, and writing, linking and restoring documents needs the owner. No tool deletes anything.
  A role refusal is final: tell the user instead of retrying. Change only what the task calls for, and tell the
  user what you changed.
)");
  // With no flags every group is served, so the advice that depends on get_context, list_defects
  // and create_defect has to appear. The same sentences are absent from the backlog text above.
  const std::string everything = offer({}, Era::legacy).instructions;
  EXPECT_THAT(everything, HasSubstr("- Call get_context once at the start of a task for a briefing on the product.\n"));
  // The sentence wraps in the instructions, so the newline and the two-space indent are part of
  // the match.
  EXPECT_THAT(everything, HasSubstr("Check list_defects before reporting a defect with\n  create_defect."));
  EXPECT_THAT(offer({"--read-only"}, Era::legacy).instructions, Not(HasSubstr("Write tools")));
}

TEST_F(McpToolChoice, AToolLeftOutIsAnUnknownTool) {
  for (const Era era : {Era::legacy, Era::modern}) {
    McpSession s(mcp({"--tools", "backlog", "--exclude-tools", "get_constraint", "--read-only"}), era);
    if (era == Era::legacy) s.initialize();
    // Each name is unavailable for a different reason: get_context is outside the chosen group,
    // get_constraint is excluded, set_requirement_status is a backlog tool removed by --read-only,
    // and drop_tables does not exist. The answer must be the same for all four.
    for (const std::string tool : {"get_context", "get_constraint", "set_requirement_status", "drop_tables"}) {
      // Sent as a raw line because the whole protocol error is wanted. The arguments are empty, so
      // a tool that requires some must still be reported as unknown, not as badly called.
      s.send(CallLine(s.nextID(), tool, json::Value::object(), era));
      const json::Value answer = s.next();
      // Comparing the dumped object also rules out extra members in the error. The code -32602 is
      // JSON-RPC's "invalid params".
      EXPECT_EQ(answer["error"].dump(), R"({"code":-32602,"message":"unknown tool \")" + tool + R"(\""})") << tool;
    }
    // The session must still answer a served tool after four refusals.
    EXPECT_EQ(s.call("get_requirement", {{"ref", "FR-1"}})["structuredContent"]["identifier"], "FR-1");
  }
}

// A name that matches nothing, separators alone and a choice that leaves
// no tool all fail before anything is served.
TEST_F(McpToolChoice, AChoiceThatServesNothingFailsBeforeAnythingIsServed) {
  // The message lists the full catalogue whatever the other flags are: the "Backlog" row runs with
  // --read-only and still expects the write tools to be named. That row also shows that group
  // names are case-sensitive.
  const auto unknown = [](const std::string& name) {
    return "unknown tool or tool group \"" + name +
           "\"; the groups are context, backlog, structure, quality, campaigns, documents; the tools are " +
           base::Join(everyTool(), ", ");
  };
  const struct {
    std::vector<std::string> flags;
    // Held without the program's prefix and final newline, which the comparison adds. The flags
    // are quoted in a fixed order, not as typed: --read-only given first still comes after --tools
    // in the message.
    std::string err;
  } cases[] = {
      {{"--tools", "context,bakclog"}, unknown("bakclog")},
      {{"--tools", "Backlog", "--read-only"}, unknown("Backlog")},
      {{"--tools", "backlog", "--exclude-tools", "get_constraint, list_constrains"}, unknown("list_constrains")},
      // Read-only wins over a list that names only write tools.
      {{"--read-only", "--tools", "create_defect"}, R"(--tools "create_defect" --read-only leaves no tool to serve)"},
      {{"--tools", "get_context", "--exclude-tools", "get_context"},
       R"(--tools "get_context" --exclude-tools "get_context" leaves no tool to serve)"},
      {{"--exclude-tools", "context,backlog,structure,quality,campaigns,documents"},
       R"(--exclude-tools "context,backlog,structure,quality,campaigns,documents" leaves no tool to serve)"},
      // Separators alone would otherwise name nothing, and so every tool.
      {{"--tools", ","}, R"(--tools "," names no tool or tool group)"},
      {{"--tools", "get_context", "--exclude-tools", " , "}, R"(--exclude-tools " , " names no tool or tool group)"},
  };
  for (const auto& c : cases) {
    Invocation inv = mcp(c.flags);
    // A valid first request waits on the input, so a server that got as far as serving would write
    // an answer. Empty output therefore shows that it stopped before that.
    inv.input = RequestLine(1, "initialize", {{"protocolVersion", "2025-11-25"}}) + "\n";
    const Outcome o = run(inv);
    EXPECT_EQ(o.code, 1) << c.err;
    EXPECT_EQ(o.out, "") << c.err;
    EXPECT_EQ(o.err, "ruvelo: " + c.err + "\n");
  }
}

}  // namespace
