#include "support/mcp_product.h"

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
  flags.insert(flags.begin(), "mcp");
  return r.invocation(flags);
}

}  // namespace testing_support
