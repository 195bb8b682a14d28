// The campaign a test run is recorded in.
#include "base/text.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"

namespace ops {

base::Result<std::string> Session::CampaignID(Ctx ctx, std::string_view ref) {
  auto found = findCampaign(ctx, ref);
  if (!found.ok()) return found.error();
  return found->ID;
}

}  // namespace ops
