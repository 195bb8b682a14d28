#include "cli/ops/session.h"

namespace ops {

// One request after another; the lookup lists come from the session's
// caches, so each is fetched once however many parts need it.
base::Result<ContextView> Session::Context(Ctx ctx) {
  ContextView v;
  auto product = Product(ctx);
  if (!product.ok()) return product.error();
  v.Product = {product->ID, product->Name, product->Description, product->WorkflowMode, product->EstimationMode};

  auto board = workflow(ctx, "requirement");
  if (!board.ok()) return board.error();
  for (const auto& s : **board) v.Workflow.push_back(s.Name);

  auto structure = Structure(ctx);
  if (!structure.ok()) return structure.error();
  v.Structure = std::move(*structure);

  auto constraints = ListConstraints(ctx, {});
  if (!constraints.ok()) return constraints.error();
  v.Constraints = std::move(*constraints);

  auto sprintList = sprints(ctx);
  if (!sprintList.ok()) return sprintList.error();
  for (const auto& s : **sprintList) {
    if (s.Status == "active") {
      v.ActiveSprint = SprintView{s.Name, s.StartDate, s.EndDate};
      break;
    }
  }

  RequirementQuery open;
  open.Open = true;
  auto backlog = ListRequirements(ctx, open);
  if (!backlog.ok()) return backlog.error();
  for (auto& r : *backlog) {
    ++(r.Kind == "task" ? v.Backlog.OpenTasks : v.Backlog.OpenRequirements);
    if (r.Coarse) ++v.Backlog.Coarse;
    if (r.Active) v.InProgress.push_back(std::move(r));
  }

  DefectQuery openDefects;
  openDefects.Open = true;
  openDefects.Limit = 15;
  auto defects = ListDefects(ctx, openDefects);
  if (!defects.ok()) return defects.error();
  v.OpenDefects = std::move(*defects);

  auto campaignList = campaigns(ctx);
  if (!campaignList.ok()) return campaignList.error();
  if (const client::Campaign* active = activeCampaign(**campaignList)) {
    auto campaign = campaignView(ctx, *active);
    if (!campaign.ok()) return campaign.error();
    v.ActiveCampaign = std::move(*campaign);
  }
  return v;
}

}  // namespace ops
