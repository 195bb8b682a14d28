// The campaign a test run is recorded in.
#include "base/text.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"

namespace ops {

// Resolves a campaign's ID or name to its ID. Names are compared with the reference stripped of
// surrounding blanks, and a failed listing or match is returned as the error.
base::Result<std::string> Session::CampaignID(Ctx ctx, std::string_view ref) {
  auto list = campaigns(ctx);
  if (!list.ok()) return list.error();
  const std::string trimmed(base::TrimSpace(ref));
  auto found = match<client::Campaign>(
      "campaign", ref, **list, [](const auto& c) { return c.ID; }, [](const auto& c) { return c.Name; },
      [&](const client::Campaign& c) { return base::EqualFold(c.Name, trimmed); });
  if (!found.ok()) return found.error();
  return found->ID;
}

}  // namespace ops
