/*
 * Gathers a product's current state into one view: its settings, workflow, structure, constraints,
 * active sprint, open work, open defects and active campaign. Context starts the fetches together
 * and gives each its own place to write, then waits for them all. A failure in one fails the whole
 * call, so a partly filled view is not returned. Counting the backlog waits until the fetches are
 * done, since it works on the finished list.
 */
#include "base/concurrently.h"
#include "cli/ops/session.h"

namespace ops {

// The parts are fetched at once; the lookup lists come from the session's
// caches, so each is fetched once however many parts need it.
base::Result<ContextView> Session::Context(Ctx ctx) {
  ContextView v;
  std::vector<RequirementSummary> backlog;
  // The tasks share v without a lock. That holds as long as no two of them write the same member,
  // so a new task needs a member or local of its own.
  base::Error e = base::Concurrently({
      [&] {
        auto product = Product(ctx);
        if (!product.ok()) return product.error();
        v.Product = {product->ID, product->Name, product->Description, product->WorkflowMode, product->EstimationMode};
        return base::Error();
      },
      [&] {
        auto board = workflow(ctx, "requirement");
        if (!board.ok()) return board.error();
        for (const auto& s : **board) v.Workflow.push_back(s.Name);
        return base::Error();
      },
      [&] { return base::Store(Structure(ctx), v.Structure); },
      [&] { return base::Store(ListConstraints(ctx, {}), v.Constraints); },
      [&] {
        auto sprintList = sprints(ctx);
        if (!sprintList.ok()) return sprintList.error();
        for (const auto& s : **sprintList) {
          // The first active sprint in list order is taken; without one ActiveSprint keeps its
          // default.
          if (s.Status == "active") {
            v.ActiveSprint = SprintView{s.Name, s.StartDate, s.EndDate};
            break;
          }
        }
        return base::Error();
      },
      [&] {
        // The open items go to a local list, because the view shows counts and the active items
        // rather than the whole backlog.
        RequirementQuery open;
        open.Open = true;
        return base::Store(ListRequirements(ctx, open), backlog);
      },
      [&] {
        DefectQuery openDefects;
        openDefects.Open = true;
        openDefects.Limit = 15;
        return base::Store(ListDefects(ctx, openDefects), v.OpenDefects);
      },
      [&] {
        auto campaignList = campaigns(ctx);
        if (!campaignList.ok()) return campaignList.error();
        const client::Campaign* active = activeCampaign(**campaignList);
        // No active campaign counts as success and leaves ActiveCampaign as it was.
        return active == nullptr ? base::Error() : base::Store(campaignView(ctx, *active), v.ActiveCampaign);
      },
  });
  if (e) return e;
  for (auto& r : backlog) {
    // Whatever is not a task counts as a requirement. Two tasks and one requirement give OpenTasks
    // 2 and OpenRequirements 1.
    ++(r.Kind == "task" ? v.Backlog.OpenTasks : v.Backlog.OpenRequirements);
    if (r.Coarse) ++v.Backlog.Coarse;
    // The move has to come last, as it empties r, whose kind and coarse flag are read above.
    if (r.Active) v.InProgress.push_back(std::move(r));
  }
  return v;
}

}  // namespace ops
