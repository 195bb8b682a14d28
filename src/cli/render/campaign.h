// A testing campaign's standing, alone or inside the product briefing.
#pragma once

#include <vector>

#include "base/io.h"
#include "cli/ops/campaign_views.h"
#include "cli/output/format.h"
#include "cli/render/doc.h"

namespace render {

// The product's campaigns: name, status, whether `utest` records into it,
// and the planned dates.
base::Error Campaigns(base::Writer& w, output::Format f, const std::vector<ops::CampaignSummary>& list);

// The campaign with its results needing attention, or the message saying
// there is none.
base::Error Campaign(base::Writer& w, const ops::CampaignStatusView& v);

// The campaign's properties: status, verdict, planned dates and counts.
void campaignKV(doc& d, const ops::CampaignView& c);

}  // namespace render
