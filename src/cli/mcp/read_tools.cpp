#include "cli/mcp/catalogue.h"

namespace mcp {

void registerReadTools(Server& s, const handlers& h) {
  addRequirementTools(s, h);
  addQualityTools(s, h);
  registerDocumentReadTools(s, h);
}

}  // namespace mcp
