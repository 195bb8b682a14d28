/*
 * Builds the `campaign` command with its two subcommands, which turn a session's answers into
 * printed output. Each handler opens the session, makes one call on it and hands the result to the
 * app together with a render function. The first error met along the way is returned and nothing
 * is emitted.
 */
#include "cli/render/campaign.h"

#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/groups.h"
#include "cli/ops/session.h"

namespace cli {

Command campaignGroup() {
  return Command{
      .name = "campaign",
      .summary = "testing campaigns",
      .subs = {Command{
                   .name = "campaign list",
                   .summary = "list the product's testing campaigns: name, status, whether active, dates",
                   .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
                     if (base::Error e = noArgs("campaign list", args)) return e;
                     auto s = app.session();
                     if (!s.ok()) return s.error();
                     auto list = (*s)->ListCampaigns(ctx);
                     if (!list.ok()) return list.error();
                     // The format is passed on to the renderer here, whereas the status view below
                     // ignores it and has a single Markdown form.
                     return app.emit(*list,
                                     [&](base::Writer& w, output::Format f) { return render::Campaigns(w, f, *list); });
                   },
               },
               Command{
                   .name = "campaign status",
                   .args = "[name|ID]",
                   .summary = "show the active (or named) testing campaign: verdict, counts, results needing attention",
                   .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
                     auto s = app.session();
                     // Words "spring" and "release" arrive as "spring release"; with no words the
                     // name is empty, the case the summary calls the active campaign.
                     if (!s.ok()) return s.error();
                     // A name with blanks may come as several words.
                     auto view = (*s)->CampaignStatus(ctx, base::Join(args, " "));
                     if (!view.ok()) return view.error();
                     return app.emitMarkdown(*view,
                                     [&](base::Writer& w, output::Format) { return render::Campaign(w, *view); });
                   },
               }},
  };
}

}  // namespace cli
