// Every read tool against the mock service: its text is what the matching
// command prints with -o md, its structured result what it prints with
// -o json (lists under "items"), and that result matches the tool's own
// output schema.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/sha256.h"
#include "support/mcp_product.h"

namespace {

using namespace testing_support;

// Calls the read tools of a running `ruvelo mcp` and, for the same question, runs the ordinary
// command, so the command's output is the expected value and no answers are written out for most
// tools. The fixture supplies the mock service, the session set-up and the comparison. Each test
// opens its own session and must initialize it before the first tool call.
class McpReadTools : public McpProductTest {};

// Pairs a tool call with the command line that asks the same. list marks commands whose JSON is a
// bare array.
struct ToolCase {
  std::string tool;
  json::Value arguments;
  std::vector<std::string> command;
  bool list = false;
};

TEST_F(McpReadTools, EachToolAnswersAsItsCommandPrints) {
  const json::Value none = json::Value::object();
  // Arguments and command need not be spelled alike: "expense SPLITTING" must find what "Expense
  // splitting" finds, and " DF-5  " what "DF-5" finds.
  const std::vector<ToolCase> cases = {
      {"get_context", none, {"context"}},
      {"list_requirements", none, {"req", "list"}, true},
      {"list_requirements",
       {{"kind", "task"}, {"open", true}, {"limit", 2}},
       {"req", "list", "--kind", "task", "--open", "--limit", "2"},
       true},
      {"get_requirement", {{"ref", "FR-2"}}, {"req", "show", "FR-2"}},
      {"list_constraints", {{"compliance", "met"}}, {"constraint", "list", "--compliance", "met"}, true},
      {"get_constraint", {{"ref", "SC-1"}}, {"constraint", "show", "SC-1"}},
      {"get_structure", none, {"component", "list"}},
      {"get_capability", {{"ref", "expense SPLITTING"}}, {"capability", "show", "Expense splitting"}},
      {"list_defects", none, {"defect", "list"}, true},
      {"list_defects", {{"criticality", "high"}, {"open", true}}, {"defect", "list", "--criticality", "high", "--open"}, true},
      {"get_defect", {{"ref", "DF-5"}}, {"defect", "show", "DF-5"}},
      {"get_defect", {{"ref", " DF-5  "}}, {"defect", "show", "DF-5"}},  // the operation trims
      {"list_test_cases", {{"capability", "expense splitting"}}, {"test", "list", "--capability", "expense splitting"}, true},
      {"get_test_case", {{"ref", "example.com/app/calc.TestSplitEvenly"}}, {"test", "show", "example.com/app/calc.TestSplitEvenly"}},
      {"campaign_status", none, {"campaign", "status"}},
      {"campaign_status", {{"ref", "Beta acceptance"}}, {"campaign", "status", "Beta acceptance"}},
      {"list_documents", none, {"doc", "list"}, true},
      {"list_documents", {{"state", "current"}, {"format", "yaml"}}, {"doc", "list", "--state", "current", "--format", "yaml"}, true},
      {"get_document", {{"ref", "DOC-1"}}, {"doc", "show", "DOC-1"}},
      {"document_revisions", {{"ref", "DOC-1"}}, {"doc", "revisions", "DOC-1"}, true},
      {"document_diff", {{"ref", "DOC-1"}}, {"doc", "diff", "DOC-1"}},
      {"document_diff", {{"ref", "DOC-1"}, {"from", 1}, {"to", 2}}, {"doc", "diff", "DOC-1", "--from", "1", "--to", "2"}},
  };
  McpSession s(mcp());
  s.initialize();
  // Read once from the server's own tool list, so each result is held against the schema that
  // clients are given.
  const std::map<std::string, json::Value> schemas = outputSchemas(s);
  std::set<std::string> covered;
  for (const ToolCase& c : cases) {
    // The arguments are part of the label because several tools appear in more than one case.
    const std::string label = c.tool + " " + c.arguments.dump();
    covered.insert(c.tool);
    std::vector<std::string> md = c.command, asJSON = c.command;
    md.insert(md.end(), {"-o", "md"});
    asJSON.insert(asJSON.end(), {"-o", "json"});
    const Outcome text = ruvelo(md);
    const Outcome view = ruvelo(asJSON);
    // A failing command gives nothing to compare with, so the test stops here instead of reporting
    // a misleading difference.
    ASSERT_EQ(text.code, 0) << label << "\n" << text.err;
    ASSERT_EQ(view.code, 0) << label << "\n" << view.err;
    json::Value structured = json::Value::parse(view.out);
    // A tool's structured result is an object, while a list command prints an array; the array is
    // wrapped so that [a, b] becomes {"items": [a, b]}.
    if (c.list) structured = json::Value{{"items", structured}};
    ExpectAnswersAsCommand(s.call(c.tool, c.arguments), text.out, structured, schemas.at(c.tool), label);
  }
  covered.insert("export_specification");  // its own test, below
  // Equality works in both directions: a read tool added without a case fails here, and so does a
  // case for a tool outside kReadTools.
  EXPECT_EQ(covered, std::set<std::string>(kReadTools.begin(), kReadTools.end()));
}

TEST_F(McpReadTools, NoActiveCampaignIsAResultWithoutACampaign) {
  // The legacy product is the one without an active campaign; the command runs below name it as
  // well, or the two sides would describe different products.
  McpSession s(mcp({"--read-only"}, kOwnerToken, kLegacyProduct));
  s.initialize();
  const Outcome text = ruvelo({"campaign", "status", "-o", "md"}, kLegacyProduct);
  const Outcome view = ruvelo({"campaign", "status", "-o", "json"}, kLegacyProduct);
  // Pins the whole text, so that "campaign" stays present as null and is not left out.
  ASSERT_EQ(view.out, "{\n  \"campaign\": null,\n  \"message\": \"no testing campaign is active\"\n}\n");
  ExpectAnswersAsCommand(s.call("campaign_status", json::Value::object()), text.out, json::Value::parse(view.out),
                         outputSchemas(s).at("campaign_status"), "campaign_status");
}

TEST_F(McpReadTools, TheSpecificationIsTheTextAndItsDigestTheResult) {
  McpSession s(mcp());
  s.initialize();
  // The first round uses the defaults, the second adds tasks and drafts to both the call and the
  // command.
  for (const bool more : {false, true}) {
    const json::Value arguments = more ? json::Value{{"tasks", true}, {"drafts", true}} : json::Value::object();
    std::vector<std::string> command = {"export"};
    if (more) command.insert(command.end(), {"--tasks", "--drafts"});
    const Outcome exported = ruvelo(command);
    ASSERT_EQ(exported.code, 0) << exported.err;

    json::Value first = s.call("export_specification", arguments);
    json::Value again = s.call("export_specification", arguments);
    // The exported text is only in the content; the structured result describes it by size and
    // digest and does not repeat it.
    EXPECT_EQ(first["content"][0]["text"], exported.out);
    // "tasks" is reported in both rounds, "drafts" only when it was asked for.
    json::Value view{{"product_id", kDemoProduct}, {"tasks", more}};
    if (more) view["drafts"] = true;
    view["bytes"] = exported.out.size();
    view["sha256"] = base::SHA256Hex(exported.out);
    EXPECT_EQ(first["structuredContent"], view);
    // An unchanged product exports byte for byte the same.
    EXPECT_EQ(again, first);
  }
}

TEST_F(McpReadTools, ABlankRefIsRefusedBeforeAnyRequest) {
  McpSession s(mcp());
  s.initialize();
  // Clears what the start of the session may have sent, so the check for no requests covers only
  // the calls below.
  mock().clearRequests();
  for (const std::string tool : {"get_requirement", "get_constraint", "get_capability", "get_defect", "get_test_case",
                                 "get_document", "document_revisions", "document_diff"}) {
    // Once empty and once nothing but blanks and a tab: trimming has to come before the test for
    // emptiness.
    for (const std::string ref : {"", "  \t "}) {
      json::Value r = s.call(tool, {{"ref", ref}});
      EXPECT_EQ(r["isError"], true) << tool;
      EXPECT_EQ(r["content"][0]["text"], "\"ref\" is required") << tool;
    }
  }
  EXPECT_THAT(requests(), ::testing::IsEmpty());

  // Not found and ambiguous references come back as the operation words them.
  json::Value missing = s.call("get_document", {{"ref", " DOC-99 "}});
  EXPECT_EQ(missing["isError"], true);
  // The message quotes the reference as it was given, blanks included, although the lookup trims
  // it.
  EXPECT_EQ(missing["content"][0]["text"], "no document matches \" DOC-99 \"");
}

}  // namespace
