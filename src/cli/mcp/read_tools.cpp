/*
 * Builds the catalogue by registering the read tools area by area, then the write tools, and
 * returns it.
 */
#include "cli/mcp/catalogue.h"

namespace mcp {

Catalogue Tools(const handlers& h) {
  Catalogue c;
  registerReadTools(c, h);
  registerWriteTools(c, h);
  return c;
}

void registerReadTools(Catalogue& c, const handlers& h) {
  addContextTool(c, h);
  addRequirementTools(c, h);
  addStructureTools(c, h);
  addQualityTools(c, h);
  registerDocumentReadTools(c, h);
}

}  // namespace mcp
