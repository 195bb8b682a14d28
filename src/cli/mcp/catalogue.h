// The tool catalogue, in files by the same groups as the commands. The
// order of registration is the order of "tools/list".
#pragma once

#include "cli/mcp/tool.h"

namespace mcp {

// The tools every server offers, read-only or not.
void registerReadTools(Server& s, const handlers& h);

// get_context.
void addContextTool(Server& s, const handlers& h);
// list_requirements, get_requirement, list_constraints, get_constraint.
void addRequirementTools(Server& s, const handlers& h);
// get_structure, export_specification, get_capability.
void addStructureTools(Server& s, const handlers& h);
// list_defects, get_defect, list_test_cases, get_test_case, campaign_status.
void addQualityTools(Server& s, const handlers& h);
// list_documents, get_document, document_revisions, document_diff.
void registerDocumentReadTools(Server& s, const handlers& h);

// The tools that change the product, for a server that is not read-only:
// the backlog and comment tools, then the two groups below.
void registerWriteTools(Server& s, const handlers& h);
// Components, capabilities, test case links and sync, constraints.
void registerStructureWriteTools(Server& s, const handlers& h);
// Creating, changing, linking and restoring documents.
void registerDocumentWriteTools(Server& s, const handlers& h);

}  // namespace mcp
