#include "cli/groups.h"

namespace cli {

Command campaignGroup() {
  return Command{
      .name = "campaign",
      .summary = "testing campaigns",
      .subs = {Command{
          .name = "campaign status",
          .args = "[name|ID]",
          .summary = "show the active (or named) testing campaign: verdict, counts, results needing attention",
          .run = notAvailable("campaign status"),
      }},
  };
}

}  // namespace cli
