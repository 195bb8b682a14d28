// Every write tool against the mock service: it sends the service what the
// matching command sends, its text is what the command prints with -o md
// and its structured result what it prints with -o json; refusals and
// arguments that break the schema change nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/fs.h"
#include "support/mcp_product.h"
#include "support/reports.h"

namespace {

using namespace testing_support;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// Used in two ways: as the expected end of a refusal's text, and as the mark in the refusal table
// that selects the ends-with check over the substring check.
const char* const kRoleRefusal = "(not permitted for your Ruvelo role in this product; ask a product owner)";

class McpWriteTools : public McpProductTest {
 protected:
  // Starts from the seed, runs the set-up commands, and forgets their requests.
  static void fromSeed(const std::vector<std::vector<std::string>>& setup) {
    // The order matters. Reset comes first so the set-up commands act on the seed, and the
    // requests are cleared last so that writes() later reports only what the tested call sent. The
    // function returns void because ASSERT_EQ needs that.
    mock().reset();
    for (const auto& args : setup) ASSERT_EQ(ruvelo(args).code, 0);
    mock().clearRequests();
  }

  // The tool's result and the changing requests it made, from the seed.
  struct Called {
    json::Value result;
    std::vector<std::string> writes;
  };
  // The session must already be initialised. It outlives the reset, so one server can run many
  // cases while the data behind it starts over each time.
  static Called callFromSeed(McpSession& s, const std::string& tool, const json::Value& arguments,
                             const std::vector<std::vector<std::string>>& setup = {}) {
    fromSeed(setup);
    json::Value result = s.call(tool, arguments);
    // Read before the next fromSeed, which would clear the record.
    return {result, writes()};
  }
};

// The arguments and the command must express the same change, as the test compares the requests
// they cause. The command is given without -o, because the test appends the format itself.
struct WriteCase {
  std::string tool;
  json::Value arguments;
  std::vector<std::string> command;
  std::vector<std::vector<std::string>> setup;  // run first, on both sides
};

TEST_F(McpWriteTools, EachToolChangesAndAnswersAsItsCommand) {
  const std::string test = "example.com/app/calc.TestSplitEvenly";
  // Some rows carry an edge case. In update_component a null description matches a command with no
  // --body, so null counts as not given. Lower-case references such as sc-1 go to both sides
  // unchanged. The unlink rows first create the link they remove, and the capability and document
  // rows link two items but unlink one.
  const std::vector<WriteCase> cases = {
      {"set_requirement_status", {{"ref", "FR-4"}, {"status", "in progress"}}, {"req", "status", "FR-4", "in progress"}},
      {"create_backlog_item",
       {{"title", "Round half to even"}, {"parent", "FR-2"}, {"definition_of_done", "- rounds"}},
       {"req", "create", "--title", "Round half to even", "--parent", "FR-2", "--dod", "- rounds"}},
      {"create_defect",
       {{"title", "Crash on empty group"}, {"criticality", "high"}, {"test_case", test}, {"requirement", "FR-2"}},
       {"defect", "create", "--title", "Crash on empty group", "--criticality", "high", "--test", test, "--req", "FR-2"}},
      {"set_defect_status", {{"ref", "DF-3"}, {"status", "Confirmed"}}, {"defect", "status", "DF-3", "Confirmed"}},
      {"add_comment", {{"ref", "FR-1"}, {"body", "Agreed: **round up**."}}, {"comment", "add", "FR-1", "--body", "Agreed: **round up**."}},
      {"create_component", {{"name", "Billing"}, {"description", "Invoices"}}, {"component", "create", "--name", "Billing", "--body", "Invoices"}},
      {"update_component", {{"ref", "API server"}, {"name", "API"}, {"description", nullptr}}, {"component", "update", "API server", "--name", "API"}},
      {"create_capability", {{"name", "Receipts"}, {"component", "Web app"}}, {"capability", "create", "--name", "Receipts", "--component", "Web app"}},
      {"update_capability", {{"ref", "Data export"}, {"component", ""}}, {"capability", "update", "Data export", "--component", ""}},
      {"link_capability", {{"capability", "Data export"}, {"items", {"FR-4", "sc-1"}}}, {"capability", "link", "Data export", "FR-4", "sc-1"}},
      {"unlink_capability",
       {{"capability", "Data export"}, {"items", {"FR-4"}}},
       {"capability", "unlink", "Data export", "FR-4"},
       {{"capability", "link", "Data export", "FR-4", "SC-1"}}},
      {"link_test_case",
       {{"test_case", test}, {"requirement", "fr-1"}, {"component", "Web app"}},
       {"test", "link", test, "--req", "fr-1", "--component", "Web app"}},
      {"unlink_test_case",
       {{"test_case", test}, {"requirement", "FR-1"}},
       {"test", "unlink", test, "--req", "FR-1"},
       {{"test", "link", test, "--req", "FR-1"}}},
      {"create_constraint",
       {{"title", "Logs carry no tokens"}, {"category", "security"}, {"compliance", "met"}},
       {"constraint", "create", "--title", "Logs carry no tokens", "--category", "security", "--compliance", "met"}},
      {"update_constraint", {{"ref", "AC-1"}, {"compliance", "violated"}}, {"constraint", "update", "AC-1", "--compliance", "violated"}},
      {"create_document",
       {{"title", "Rates API"}, {"format", "json"}, {"body", "{\"rate\": 1}\n"}, {"state", "current"}},
       {"doc", "create", "--title", "Rates API", "--format", "json", "--body", "{\"rate\": 1}\n", "--state", "current"}},
      {"update_document", {{"ref", "DOC-3"}, {"state", "current"}}, {"doc", "update", "DOC-3", "--state", "current"}},
      {"link_document",
       {{"document", "DOC-3"}, {"items", {"FR-4", "sc-1", "example.com/app/auth.TestLogin"}}},
       {"doc", "link", "DOC-3", "FR-4", "sc-1", "example.com/app/auth.TestLogin"}},
      {"unlink_document",
       {{"document", "DOC-3"}, {"items", {"FR-4"}}},
       {"doc", "unlink", "DOC-3", "FR-4"},
       {{"doc", "link", "DOC-3", "FR-4", "SC-1"}}},
      {"restore_document", {{"ref", "DOC-1"}, {"revision", 1}}, {"doc", "restore", "DOC-1", "1"}},
  };
  // One server handles every row, so nothing it keeps from an earlier row may show up in a later
  // answer.
  McpSession s(mcp({}));
  s.initialize();
  const std::map<std::string, json::Value> schemas = outputSchemas(s);
  // Collects the tools that have a row, so that a write tool added without one fails the final
  // comparison.
  std::set<std::string> covered;
  for (const WriteCase& c : cases) {
    const std::string label = c.tool + " " + c.arguments.dump();
    covered.insert(c.tool);
    Called tool = callFromSeed(s, c.tool, c.arguments, c.setup);

    // One run prints one format, so the command runs twice. Each run starts from the seed again,
    // because otherwise the second would meet what the first had already changed.
    std::vector<std::string> md = c.command, asJSON = c.command;
    md.insert(md.end(), {"-o", "md"});
    asJSON.insert(asJSON.end(), {"-o", "json"});
    fromSeed(c.setup);
    const Outcome text = ruvelo(md);
    // Taken from the Markdown run, before the next fromSeed clears the requests.
    const std::vector<std::string> commandWrites = writes();
    fromSeed(c.setup);
    const Outcome view = ruvelo(asJSON);
    // ASSERT stops here because the output of a failed command could not be parsed or compared
    // usefully below.
    ASSERT_EQ(text.code, 0) << label << "\n" << text.err;
    ASSERT_EQ(view.code, 0) << label << "\n" << view.err;

    // Without this, a tool and a command that both sent nothing would compare as equal and pass.
    EXPECT_THAT(tool.writes, ::testing::Not(IsEmpty())) << label;
    EXPECT_EQ(tool.writes, commandWrites) << label;
    ExpectAnswersAsCommand(tool.result, text.out, json::Value::parse(view.out), schemas.at(c.tool), label);
  }
  covered.insert("sync_test_cases");  // its own test, below
  // Equality works both ways: it fails for a write tool that has no row and for a row whose tool
  // is not in the list.
  EXPECT_EQ(covered, std::set<std::string>(kWriteTools.begin(), kWriteTools.end()));
}

// Kept out of the table because the two sides take different input and the tool's text is a
// summary of its own, not compared with what the command prints.
TEST_F(McpWriteTools, SyncSummarisesTheCreatedTestCases) {
  McpSession s(mcp({}));
  s.initialize();
  // The tool receives the report's contents as a JSON string, while the command below gets the
  // path of the same file.
  const json::Value report = *base::ReadFile(kGoRun);
  for (const bool dryRun : {true, false}) {
    json::Value arguments{{"report", report}, {"pyramid_level", "unit"}};
    std::vector<std::string> command = {"test", "sync", kGoRun, "--pyramid-level", "unit", "-o", "json"};
    if (dryRun) {
      arguments["dry_run"] = true;
      command.push_back("--dry-run");
    }
    Called tool = callFromSeed(s, "sync_test_cases", arguments);
    // A dry run must send no change and a real run must send at least one.
    EXPECT_EQ(tool.writes.empty(), dryRun);
    // The real run has just created two test cases. Without going back to the seed, the command
    // would find all six in place instead of two new and four existing.
    fromSeed({});
    const Outcome view = ruvelo(command);
    ASSERT_EQ(view.code, 0) << view.err;
    // In the dry run both sides are empty, so this also holds the command to sending nothing.
    EXPECT_EQ(writes(), tool.writes);

    EXPECT_EQ(tool.result["structuredContent"], json::Value::parse(view.out));
    // Both modes report the same two test cases and differ only in the verb, so a dry run tells
    // the caller exactly what a real one would create.
    EXPECT_EQ(tool.result["content"][0]["text"],
              std::string("2 test cases ") + (dryRun ? "would be created" : "created") +
                  ", 4 already existed.\n"
                  "- `example.com/app/calc.TestRound` TestRound (calc)\n"
                  "- `example.com/app/ledger.TestSettle` TestSettle (ledger)\n");
  }
}

TEST_F(McpWriteTools, UnlinkingUndoesTheLinkExactly) {
  McpSession s(mcp({}));
  s.initialize();
  const json::Value show = {{"ref", "Data export"}};
  // Read from the server at the start, so the test does not depend on what the capability is
  // linked to, provided FR-4 and SC-1 are not already among its links. If they were, unlinking
  // would remove more than the link call had added.
  const json::Value before = s.call("get_capability", show)["structuredContent"];
  const json::Value links = {{"capability", "Data export"}, {"items", {"FR-4", "SC-1"}}};
  const json::Value linked = s.call("link_capability", links)["structuredContent"];
  // Guards the last check: if linking did nothing, the state would match afterwards anyway.
  EXPECT_NE(linked, before);
  // The whole structured view is compared, so a field that changed with each edit would fail here
  // too.
  EXPECT_EQ(s.call("unlink_capability", links)["structuredContent"], before);
}

TEST_F(McpWriteTools, RefusalsAndBadArgumentsChangeNothing) {
  struct Refusal {
    std::string token, tool;
    json::Value arguments;
    std::string message;            // the role hint ends the text; other messages are part of it
    std::vector<std::string> view;  // a command showing what the call would have changed
  };
  // The first four rows use a role too low for the tool; the tester is refused because commenting
  // on a requirement takes a developer. The others use the owner, so the role cannot be the cause.
  // Where an argument has the wrong type, such as a number for name or a single string for items,
  // the message has to mention that argument; for the compliance value it has to repeat
  // "sometimes".
  const std::vector<Refusal> refusals = {
      {kViewerToken, "create_defect", {{"title", "Crash"}}, kRoleRefusal, {"defect", "list"}},
      {kViewerToken, "set_requirement_status", {{"ref", "FR-4"}, {"status", "Ready"}}, kRoleRefusal, {"req", "show", "FR-4"}},
      {kTesterToken, "add_comment", {{"ref", "FR-1"}, {"body", "x"}}, kRoleRefusal, {"req", "show", "FR-1"}},
      {kDeveloperToken, "update_document", {{"ref", "DOC-3"}, {"state", "current"}}, kRoleRefusal, {"doc", "show", "DOC-3"}},
      {kOwnerToken, "create_component", {{"name", 5}}, "name", {"component", "list"}},
      {kOwnerToken, "restore_document", {{"ref", "DOC-1"}, {"revision", "one"}}, "revision", {"doc", "revisions", "DOC-1"}},
      {kOwnerToken, "link_capability", {{"capability", "Data export"}, {"items", "FR-4"}}, "items", {"capability", "show", "Data export"}},
      {kOwnerToken, "update_constraint", {{"ref", "AC-1"}, {"compliance", "sometimes"}}, "sometimes", {"constraint", "show", "AC-1"}},
      {kOwnerToken, "set_defect_status", {{"ref", ""}, {"status", "Fixed"}}, "", {"defect", "list"}},
  };
  for (const Refusal& r : refusals) {
    const std::string label = r.tool + " " + r.arguments.dump();
    std::vector<std::string> view = r.view;
    view.insert(view.end(), {"-o", "json"});
    // The token is handed over when the server starts, so each row needs its own session.
    McpSession s(mcp({}, r.token));
    s.initialize();
    fromSeed({});
    // Taken after the reset and before the call, with the same command that is run again at the
    // end. For create_defect, for instance, a defect that slipped through would show up as an
    // extra entry in the list.
    const Outcome before = ruvelo(view);
    json::Value result = s.call(r.tool, r.arguments);
    // These refusals arrive as a tool result marked as an error, with text the caller can read,
    // and not as a protocol error.
    EXPECT_EQ(result["isError"], true) << label;
    const std::string text = result["content"][0]["text"];
    if (r.message == kRoleRefusal) {
      EXPECT_THAT(text, EndsWith(r.message)) << label;
    } else {
      EXPECT_THAT(text, ::testing::HasSubstr(r.message)) << label;
    }
    EXPECT_EQ(ruvelo(view).out, before.out) << label;
  }
}

TEST_F(McpWriteTools, AChangeWhoseAnswerIsLostIsNotSentAgain) {
  McpSession s(mcp({}));
  s.initialize();
  fromSeed({});
  // Limited to POST on the comments path, so any other request the tool makes is still answered
  // normally.
  mock().fault({.Method = "POST", .Path = productPath("/comments"), .Drop = "close"});
  json::Value result = s.call("add_comment", {{"ref", "FR-1"}, {"body", "agreed"}});
  EXPECT_EQ(result["isError"], true);
  // The client cannot tell whether the comment was stored, so the text must say so rather than
  // report a plain failure.
  EXPECT_THAT(result["content"][0]["text"].get<std::string>(),
              EndsWith("; the change may have been applied; check before running it again"));
  // The request was recorded although its answer was lost. A second entry would mean an automatic
  // retry, which could post the same comment twice.
  EXPECT_EQ(writes().size(), 1u);
}

}  // namespace
