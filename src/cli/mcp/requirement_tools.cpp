#include "cli/mcp/catalogue.h"
#include "cli/mcp/inputs.h"
#include "cli/render/requirements.h"

namespace mcp {

void addRequirementTools(Server& s, const handlers& h) {
  addTool<ops::RequirementQuery>(
      s, h, "list_requirements", "List requirements and tasks",
      "List requirements and tasks with identifier, status and flags. Filters combine; all are optional.",
      readOnly("List requirements and tasks"), [](Ctx ctx, ops::Session& s, const ops::RequirementQuery& q) {
        return listed(s.ListRequirements(ctx, q), render::Requirements);
      });
  addTool<RefInput>(s, h, "get_requirement", "Show a requirement or task",
                    "One requirement or task by identifier (e.g. FR-12) or ID: description, definition of done, parent "
                    "and children, linked capabilities, covering test cases, linked defects and comments. Read it "
                    "before implementing the item.",
                    readOnly("Show a requirement or task"),
                    [](Ctx ctx, ops::Session& s, const RefInput& in) -> Outcome<ops::RequirementDetail> {
                      if (base::Error e = requireRef(in.Ref)) return e;
                      return shown(s.ShowRequirement(ctx, in.Ref), render::Requirement);
                    });
  addTool<ops::ConstraintQuery>(
      s, h, "list_constraints", "List constraints",
      "List constraints (architecture, security, UX rules the product must obey) with compliance state.",
      readOnly("List constraints"), [](Ctx ctx, ops::Session& s, const ops::ConstraintQuery& q) {
        return listed(s.ListConstraints(ctx, q), render::Constraints);
      });
  addTool<RefInput>(
      s, h, "get_constraint", "Show a constraint",
      "One constraint by identifier (e.g. AC-42) or ID: description, compliance, linked capabilities and comments.",
      readOnly("Show a constraint"), [](Ctx ctx, ops::Session& s, const RefInput& in) -> Outcome<ops::ConstraintDetail> {
        if (base::Error e = requireRef(in.Ref)) return e;
        return shown(s.ShowConstraint(ctx, in.Ref), render::Constraint);
      });
}

}  // namespace mcp
