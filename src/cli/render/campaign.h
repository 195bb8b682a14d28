// A testing campaign's standing, alone or inside the product briefing.
#pragma once

#include "base/io.h"
#include "cli/ops/campaign_views.h"
#include "cli/render/doc.h"

namespace render {

// The campaign with its results needing attention, or the message saying
// there is none.
base::Error Campaign(base::Writer& w, const ops::CampaignStatusView& v);

// The campaign's properties: status, verdict, planned dates and counts.
void campaignKV(doc& d, const ops::CampaignView& c);

}  // namespace render
