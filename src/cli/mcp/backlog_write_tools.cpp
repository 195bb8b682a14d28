/*
 * Adds the tools that change the backlog, defects and comments to the catalogue. Each writeTool
 * call joins an input type, a group and the texts an agent reads to a handler, which passes the
 * input to one session method and gives the outcome to shown together with a renderer. The
 * structure and document tools follow through their own functions.
 */
#include "cli/mcp/catalogue.h"
#include "cli/render/doc.h"
#include "cli/render/quality.h"
#include "cli/render/requirements.h"

namespace mcp {

void registerWriteTools(Catalogue& c, const handlers& h) {
  // The handlers capture nothing: the session and the context come in with each call, so
  // registering needs no session.
  writeTool<ops::StatusChange>(
      c, h, Group::backlog, "set_requirement_status", "Set requirement status",
      "Move a requirement or task to another workflow status by name, e.g. when starting or finishing work on it. "
      "Requires the developer role, and the item must be active: in kanban, in a column the product owner marked "
      "active; in scrum, planned into a sprint. Returns the updated item.",
      true, [](Ctx ctx, ops::Session& s, const ops::StatusChange& in) {
        return shown(s.SetRequirementStatus(ctx, in), render::Requirement);
      });
  // Shares render::Requirement with the status tool above, so a change to that renderer shows in
  // both results.
  writeTool<ops::NewBacklogItem>(
      c, h, Group::backlog, "create_backlog_item", "Create a task or requirement",
      "Create a task (default) or requirement, e.g. to split a requirement into tasks via parent. Requires the "
      "product owner role. Returns the new item with its identifier.",
      false, [](Ctx ctx, ops::Session& s, const ops::NewBacklogItem& in) {
        return shown(s.CreateBacklogItem(ctx, in), render::Requirement);
      });
  // The group given here, not the place in this function, decides which group name selects or
  // drops the tool in Choose.
  writeTool<ops::NewDefect>(
      c, h, Group::quality, "create_defect", "Report a defect",
      "Report a bug found while working, optionally linked to the test case that reveals it and the requirement it "
      "violates. Check list_defects first to avoid duplicates. Requires the tester role. Returns the new defect.",
      false,
      [](Ctx ctx, ops::Session& s, const ops::NewDefect& in) { return shown(s.CreateDefect(ctx, in), render::Defect); });
  // Takes the same input type as set_requirement_status, so a change to ops::StatusChange affects
  // both tools.
  writeTool<ops::StatusChange>(
      c, h, Group::quality, "set_defect_status", "Set defect status",
      "Move a defect to another workflow status by name, e.g. after fixing it. Requires the developer role, and the "
      "defect must be active. Returns the updated defect.",
      true, [](Ctx ctx, ops::Session& s, const ops::StatusChange& in) {
        return shown(s.SetDefectStatus(ctx, in), render::Defect);
      });
  // Belongs to the backlog group although it also comments on defects and test cases; leaving out
  // the quality group alone does not remove it.
  writeTool<ops::NewComment>(
      c, h, Group::backlog, "add_comment", "Add a comment",
      "Add a Markdown comment to a requirement, task, constraint, defect, test case, capability or component, e.g. to "
      "record a decision or a question. Requires the developer role (tester for defects and test cases).",
      false,
      [](Ctx ctx, ops::Session& s, const ops::NewComment& in) { return shown(s.AddComment(ctx, in), render::Comment); });
  registerStructureWriteTools(c, h);
  registerDocumentWriteTools(c, h);
}

}  // namespace mcp
