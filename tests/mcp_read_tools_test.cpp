// Every read tool against the mock service: its text is what the matching
// command prints with -o md, its structured result what it prints with
// -o json (lists under "items").
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "support/mcp_product.h"

namespace {

using namespace testing_support;

class McpReadTools : public McpProductTest {};

struct ToolCase {
  std::string tool;
  json::Value arguments;
  std::vector<std::string> command;
  bool list = false;
};

TEST_F(McpReadTools, EachToolAnswersAsItsCommandPrints) {
  const json::Value none = json::Value::object();
  const std::vector<ToolCase> cases = {
      {"list_requirements", none, {"req", "list"}, true},
      {"list_requirements",
       {{"kind", "task"}, {"open", true}, {"limit", 2}},
       {"req", "list", "--kind", "task", "--open", "--limit", "2"},
       true},
      {"get_requirement", {{"ref", "FR-2"}}, {"req", "show", "FR-2"}},
      {"list_constraints", {{"compliance", "met"}}, {"constraint", "list", "--compliance", "met"}, true},
      {"get_constraint", {{"ref", "SC-1"}}, {"constraint", "show", "SC-1"}},
      {"list_defects", none, {"defect", "list"}, true},
      {"list_defects", {{"criticality", "high"}, {"open", true}}, {"defect", "list", "--criticality", "high", "--open"}, true},
      {"get_defect", {{"ref", "DF-5"}}, {"defect", "show", "DF-5"}},
      {"get_defect", {{"ref", " DF-5  "}}, {"defect", "show", "DF-5"}},  // the operation trims
      {"list_test_cases", {{"capability", "expense splitting"}}, {"test", "list", "--capability", "expense splitting"}, true},
      {"get_test_case", {{"ref", "example.com/app/calc.TestSplitEvenly"}}, {"test", "show", "example.com/app/calc.TestSplitEvenly"}},
      {"list_documents", none, {"doc", "list"}, true},
      {"list_documents", {{"state", "current"}, {"format", "yaml"}}, {"doc", "list", "--state", "current", "--format", "yaml"}, true},
      {"get_document", {{"ref", "DOC-1"}}, {"doc", "show", "DOC-1"}},
      {"document_revisions", {{"ref", "DOC-1"}}, {"doc", "revisions", "DOC-1"}, true},
      {"document_diff", {{"ref", "DOC-1"}}, {"doc", "diff", "DOC-1"}},
      {"document_diff", {{"ref", "DOC-1"}, {"from", 1}, {"to", 2}}, {"doc", "diff", "DOC-1", "--from", "1", "--to", "2"}},
  };
  McpSession s(mcp());
  s.initialize();
  std::set<std::string> covered;
  for (const ToolCase& c : cases) {
    const std::string label = c.tool + " " + c.arguments.dump();
    covered.insert(c.tool);
    std::vector<std::string> md = c.command, asJSON = c.command;
    md.insert(md.end(), {"-o", "md"});
    asJSON.insert(asJSON.end(), {"-o", "json"});
    const Outcome text = ruvelo(md);
    const Outcome view = ruvelo(asJSON);
    ASSERT_EQ(text.code, 0) << label << "\n" << text.err;
    ASSERT_EQ(view.code, 0) << label << "\n" << view.err;
    json::Value structured = json::Value::parse(view.out);
    if (c.list) structured = json::Value{{"items", structured}};

    json::Value r = s.call(c.tool, c.arguments);
    EXPECT_FALSE(r.contains("isError")) << label << ": " << r.dump();
    ASSERT_EQ(r["content"].size(), 1u) << label;
    EXPECT_EQ(r["content"][0]["type"], "text");
    EXPECT_EQ(r["content"][0]["text"], text.out) << label;
    EXPECT_EQ(r.value("structuredContent", json::Value()), structured) << label;  // member order included
  }
  EXPECT_EQ(covered, std::set<std::string>(kReadTools.begin(), kReadTools.end()));
}

TEST_F(McpReadTools, ABlankRefIsRefusedBeforeAnyRequest) {
  McpSession s(mcp());
  s.initialize();
  mock().clearRequests();
  for (const std::string tool : {"get_requirement", "get_constraint", "get_defect", "get_test_case", "get_document",
                                 "document_revisions", "document_diff"}) {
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
  EXPECT_EQ(missing["content"][0]["text"], "no document matches \" DOC-99 \"");
}

}  // namespace
