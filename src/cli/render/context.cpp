/*
 * Renders the whole product briefing as one Markdown document. Sections are appended to a doc in
 * reading order, from the product's properties through structure, constraints, current work and
 * testing to suggested commands. Nothing reaches the writer until the end.
 */
#include "cli/render/context.h"

#include "base/text.h"
#include "cli/render/campaign.h"
#include "cli/render/rows.h"
#include "cli/render/structure.h"

namespace render {

base::Error Context(base::Writer& w, const ops::ContextView& v) {
  doc d;
  d.h(1, "Product: " + v.Product.Name);
  d.text(v.Product.Description);
  d.kv("Workflow mode", v.Product.WorkflowMode);
  d.kv("Estimation", v.Product.EstimationMode);
  d.kv("Statuses (board order)", base::Join(v.Workflow, " → "));
  d.kv("Product ID", v.Product.ID);
  // Property bullets bring no empty line of their own, so a gap must close each group before the
  // next heading.
  d.gap();

  d.h(2, "Structure (components → capabilities)");
  structureMD(d, v.Structure);
  d.h(2, "Constraints");
  d.table(constraintHeaders(), constraintRows(v.Constraints));

  d.h(2, "Current work");
  // Without an active sprint the line is left out, and the backlog line then opens the section.
  if (v.ActiveSprint) {
    const ops::SprintView& s = *v.ActiveSprint;
    d.kv("Active sprint", s.Name + " (" + datePart(s.StartDate) + " – " + datePart(s.EndDate) + ")");
  }
  d.kv("Open backlog", std::to_string(v.Backlog.OpenRequirements) + " requirements, " +
                           std::to_string(v.Backlog.OpenTasks) + " tasks (" + std::to_string(v.Backlog.Coarse) +
                           " need refinement)");
  d.gap();
  d.h(3, "In progress (active, not closed)");
  d.table(requirementHeaders(), requirementRows(v.InProgress));
  d.h(2, "Open defects");
  d.table(defectHeaders(), defectRows(v.OpenDefects));

  d.h(2, "Testing");
  if (v.ActiveCampaign) {
    // The name is added here because campaignKV does not print it.
    d.kv("Active campaign", v.ActiveCampaign->Name);
    campaignKV(d, *v.ActiveCampaign);
    d.gap();
  } else {
    // text() ends with its own empty line, so this branch needs no gap.
    d.text("No testing campaign is active.");
  }

  d.h(2, "Next steps");
  d.list({"`ruvelo req show <ID>` — full requirement with definition of done, tests and defects",
          "`ruvelo req list --open` / `ruvelo defect list --open` — the full lists",
          "`ruvelo constraint show <ID>`, `ruvelo capability show <name>`, `ruvelo test show <test identifier>`"});
  return d.write(w);
}

}  // namespace render
