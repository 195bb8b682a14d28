// The tool catalogue, in files by the same groups as the commands. The
// order in which the tools are added is the order of "tools/list".
#pragma once

#include "cli/mcp/tool.h"

namespace mcp {

// Every tool: the read tools, then the write tools.
Catalogue Tools(const handlers& h);

// The tools that only read.
void registerReadTools(Catalogue& c, const handlers& h);

// get_context.
void addContextTool(Catalogue& c, const handlers& h);
// list_requirements, get_requirement, list_constraints, get_constraint.
void addRequirementTools(Catalogue& c, const handlers& h);
// get_structure, export_specification, get_capability.
void addStructureTools(Catalogue& c, const handlers& h);
// list_defects, get_defect, list_test_cases, get_test_case, campaign_status.
void addQualityTools(Catalogue& c, const handlers& h);
// list_documents, get_document, document_revisions, document_diff.
void registerDocumentReadTools(Catalogue& c, const handlers& h);

// The tools that change the product: the backlog and comment tools, then
// the two groups below.
void registerWriteTools(Catalogue& c, const handlers& h);
// Components, capabilities, test case links and sync, constraints.
void registerStructureWriteTools(Catalogue& c, const handlers& h);
// Creating, changing, linking and restoring documents.
void registerDocumentWriteTools(Catalogue& c, const handlers& h);

}  // namespace mcp
