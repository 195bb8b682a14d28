/*
 * Resolves an identifier to a link target, trying requirements before constraints; finding neither
 * gives an empty optional, not an error.
 */
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {

base::Result<std::optional<linkTarget>> Session::requirementOrConstraint(Ctx ctx, const std::string& identifier) {
  auto r = C.Requirement(ctx, ProductID, identifier);
  if (r.ok()) return std::optional<linkTarget>(linkTarget{"requirement", r->ID, r->Identifier, r->Kind == "task"});
  // Only not-found may fall through, or an outage would look like an absent item.
  if (!client::IsNotFound(r.error())) return r.error();
  auto c = C.Constraint(ctx, ProductID, identifier);
  if (c.ok()) return std::optional<linkTarget>(linkTarget{"constraint", c->ID, c->Identifier, false});
  if (!client::IsNotFound(c.error())) return c.error();
  return std::optional<linkTarget>();
}

}  // namespace ops
