// Creating and changing constraints, compliance included.
#include <algorithm>
#include <array>

#include "base/text.h"
#include "cli/ops/errors.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {

// Brings a typed state to the form the service uses: " Not Assessed " is trimmed and lowered to
// "not assessed", then becomes "not_assessed". Trimming has to come first, or the outer blanks
// would turn into underscores too. Hyphens are not converted, and the error quotes the state in
// its changed form.
base::Result<std::string> normalizeCompliance(std::string_view text) {
  std::string state = base::ToLower(base::TrimSpace(text));
  std::replace(state.begin(), state.end(), ' ', '_');
  if (isOneOf(ComplianceStates(), state)) return state;
  return base::New("compliance must be one of not_assessed, met, violated, not " + base::Quote(state));
}

// Title, category and compliance are all checked before the create request, so a bad value leaves
// no half-filled constraint behind.
base::Result<ConstraintDetail> Session::CreateConstraint(Ctx ctx, const NewConstraint& in) {
  client::ConstraintCreate body{.Title = std::string(base::TrimSpace(in.Title)), .Description = in.Description};
  if (body.Title.empty()) return base::New("a title is required");
  if (!in.Category.empty()) {
    auto id = categoryID(ctx, base::TrimSpace(in.Category), {"constraint"});
    if (!id.ok()) return id.error();
    body.CategoryID = *id;
  }
  if (!in.Compliance.empty()) {
    auto state = normalizeCompliance(in.Compliance);
    if (!state.ok()) return state.error();
    body.ComplianceState = *state;
  }
  auto created = C.CreateConstraint(ctx, ProductID, body);
  if (!created.ok()) return created.error();
  // The result is read back by the new ID, so create and update answer with the same full view.
  return ShowConstraint(ctx, created->ID);
}

base::Result<ConstraintDetail> Session::UpdateConstraint(Ctx ctx, const ConstraintChange& in) {
  // Absent and empty differ here: an empty description still counts as a change and is sent.
  if (!in.Title && !in.Category && !in.Description && !in.Compliance) {
    return base::New("nothing to change: give a title, category, description or compliance state");
  }
  client::ConstraintPatch patch{.Description = in.Description};
  if (in.Title) {
    patch.Title = std::string(base::TrimSpace(*in.Title));
    // A title of blanks only is trimmed to nothing and refused; leaving the title alone means not
    // giving it.
    if (patch.Title->empty()) return base::New("the title cannot be empty");
  }
  if (in.Category) {
    auto id = categoryID(ctx, base::TrimSpace(*in.Category), {"constraint"});
    if (!id.ok()) return id.error();
    patch.CategoryID = *id;
  }
  if (in.Compliance) {
    auto state = normalizeCompliance(*in.Compliance);
    if (!state.ok()) return state.error();
    patch.ComplianceState = *state;
  }
  auto updated = C.UpdateConstraint(ctx, ProductID, base::TrimSpace(in.Ref), patch);
  if (!updated.ok()) {
    // The reference goes to the service without a lookup beforehand, so an unknown constraint
    // first shows up here and gets its wording here.
    if (client::IsNotFound(updated.error())) return notFound("constraint", in.Ref);
    return updated.error();
  }
  return ShowConstraint(ctx, updated->ID);
}

}  // namespace ops
