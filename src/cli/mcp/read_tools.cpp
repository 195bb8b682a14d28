/*
 * Registers the read tools group by group, in the order "tools/list" reports them.
 */
#include "cli/mcp/catalogue.h"

namespace mcp {

void registerReadTools(Server& s, const handlers& h) {
  addContextTool(s, h);
  addRequirementTools(s, h);
  addStructureTools(s, h);
  addQualityTools(s, h);
  registerDocumentReadTools(s, h);
}

}  // namespace mcp
