/*
 * Prepares `ruvelo mcp` invocations aimed at the suite's mock and checks that a tool's answer
 * agrees with what the matching command printed. The tool lists hold the expected names in order,
 * and the schemas read from a session serve as input to the answer check.
 */
#include "support/mcp_product.h"

#include <gtest/gtest.h>

#include <regex>

#include "json/validate.h"

namespace testing_support {

const std::vector<std::string> kReadTools = {
    "get_context",     "list_requirements", "get_requirement", "list_constraints", "get_constraint",
    "get_structure",   "export_specification", "get_capability", "list_defects",  "get_defect",
    "list_test_cases", "get_test_case",     "campaign_status", "list_documents",   "get_document",
    "document_revisions", "document_diff",
};

const std::vector<std::string> kWriteTools = {
    "set_requirement_status", "create_backlog_item", "create_defect",     "set_defect_status", "add_comment",
    "create_component",       "update_component",    "create_capability", "update_capability", "link_capability",
    "unlink_capability",      "link_test_case",      "unlink_test_case",  "sync_test_cases",   "create_constraint",
    "update_constraint",      "create_document",     "update_document",   "link_document",     "unlink_document",
    "restore_document",
};

Invocation McpProductTest::mcp(std::vector<std::string> flags, const std::string& token,
                               const std::string& product) {
  Ruvelo r;
  r.env = {{"RUVELO_SERVER", mock().url()}, {"RUVELO_TOKEN", token}, {"RUVELO_PRODUCT", product}};
  // The subcommand goes before its flags, so the default becomes "mcp --read-only". This only
  // builds the invocation; the caller starts it.
  flags.insert(flags.begin(), "mcp");
  return r.invocation(flags);
}

namespace {

// Seconds, fraction and the final Z are optional, so both "2026-01-02T03:04:05.678Z" and
// "2026-01-02 03:04" become "<time>". A date without a time is left alone and still compared.
std::string withoutTimes(const std::string& text) {
  static const std::regex stamp(R"(\d{4}-\d\d-\d\d[T ]\d\d:\d\d(:\d\d(\.\d+)?)?Z?)");
  return std::regex_replace(text, stamp, "<time>");
}

}  // namespace

void ExpectAnswersAsCommand(const json::Value& result, const std::string& markdown, const json::Value& structured,
                            const json::Value& schema, const std::string& label) {
  EXPECT_FALSE(result.contains("isError")) << label << ": " << result.dump();
  // Stops here unless there is exactly one content item, since the next lines index it. The ASSERT
  // leaves only this function; the calling test goes on.
  ASSERT_EQ(result.value("content", json::Value::array()).size(), 1u) << label;
  EXPECT_EQ(result["content"][0]["type"], "text");
  EXPECT_EQ(withoutTimes(result["content"][0]["text"]), withoutTimes(markdown)) << label;
  // Comparing the dumped text rather than the values makes member order count.
  EXPECT_EQ(withoutTimes(result.value("structuredContent", json::Value()).dump()), withoutTimes(structured.dump()))
      << label;
  // Validates the command's own output with its times intact, since "<time>" could break a format
  // the schema asks for.
  EXPECT_EQ(json::Validate(schema, json::Document::parse(structured.dump())).Message(), "") << label;
}

// Sends one "tools/list" in the session's own era, so a legacy session should have gone through
// initialize() first.
std::map<std::string, json::Value> McpProductTest::outputSchemas(McpSession& s) {
  std::map<std::string, json::Value> schemas;
  json::Value answer = s.request("tools/list", json::Value::object());
  for (json::Value& t : answer["result"]["tools"]) schemas[t["name"].get<std::string>()] = t["outputSchema"];
  return schemas;
}

}  // namespace testing_support
