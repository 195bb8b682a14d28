#include "base/text.h"
#include "cli/app.h"
#include "cli/groups.h"
#include "cli/ops/session.h"
#include "cli/render/campaign.h"

namespace cli {

Command campaignGroup() {
  return Command{
      .name = "campaign",
      .summary = "testing campaigns",
      .subs = {Command{
          .name = "campaign status",
          .args = "[name|ID]",
          .summary = "show the active (or named) testing campaign: verdict, counts, results needing attention",
          .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
            auto s = app.session();
            if (!s.ok()) return s.error();
            // A name with blanks may come as several words.
            auto view = (*s)->CampaignStatus(ctx, base::Join(args, " "));
            if (!view.ok()) return view.error();
            return app.emit(*view, [&](base::Writer& w, output::Format) { return render::Campaign(w, *view); });
          },
      }},
  };
}

}  // namespace cli
