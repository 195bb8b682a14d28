/*
 * Registers the read tools for requirements and constraints, a list and a single view of each, all
 * in the backlog group. The list functions query the session and pass the outcome to paged with a
 * renderer; the single views give shownByRef a lookup and a renderer.
 */
#include "cli/mcp/catalogue.h"
#include "cli/render/requirements.h"

namespace mcp {

void addRequirementTools(Catalogue& c, const handlers& h) {
  readTool<Paged<ops::RequirementQuery>>(
      c, h, Group::backlog, "list_requirements", "List requirements and tasks",
      "List requirements and tasks with identifier, status and flags. Filters combine; all are optional.",
      [](Ctx ctx, ops::Session& s, const Paged<ops::RequirementQuery>& q) {
        // The session gets the query as wholeList returns it, and paged gets the original q, so
        // both forms are needed here.
        return paged(s.ListRequirements(ctx, wholeList(q)), q, render::Requirements);
      });
  // The lookup receives only the reference text, so identifiers and IDs both go to the same
  // session call.
  readTool<RefInput>(c, h, Group::backlog, "get_requirement", "Show a requirement or task",
                     "One requirement or task by identifier (e.g. FR-12) or ID: description, definition of done, "
                     "parent and children, linked capabilities, covering test cases, linked defects and comments. "
                     "Read it before implementing the item.",
                     shownByRef([](ops::Session& s, Ctx ctx, std::string_view ref) { return s.ShowRequirement(ctx, ref); },
                                render::Requirement));
  readTool<Paged<ops::ConstraintQuery>>(
      c, h, Group::backlog, "list_constraints", "List constraints",
      "List constraints (architecture, security, UX rules the product must obey) with compliance state.",
      [](Ctx ctx, ops::Session& s, const Paged<ops::ConstraintQuery>& q) {
        return paged(s.ListConstraints(ctx, wholeList(q)), q, render::Constraints);
      });
  // The lookup and the renderer must match: what ShowConstraint returns is what render::Constraint
  // is given.
  readTool<RefInput>(
      c, h, Group::backlog, "get_constraint", "Show a constraint",
      "One constraint by identifier (e.g. AC-42) or ID: description, compliance, linked capabilities and comments.",
      shownByRef([](ops::Session& s, Ctx ctx, std::string_view ref) { return s.ShowConstraint(ctx, ref); },
                 render::Constraint));
}

}  // namespace mcp
