// Comments on any item: finding the commented item from a reference and an
// optional type, and storing the comment.
#include "base/text.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {
namespace {

// Both refusals in commentOwner print this list, so a type added to or dropped from the branches
// there has to change here too. The short form test is accepted as well but not listed.
const char* const kOwnerTypes = "requirement, task, constraint, defect, test_case, capability, component";

}  // namespace

// Returns the type name the service is to be given, paired with the item's ID, identifier and
// title. The type is compared exactly, so callers pass it trimmed and in lower case, as AddComment
// does: " Defect " arrives as "defect". An empty type starts the search by identifier; any other
// value goes to the lookup for that type alone.
base::Result<std::pair<std::string, Ref>> Session::commentOwner(Ctx ctx, std::string_view type, std::string_view ref) {
  using Owner = std::pair<std::string, Ref>;
  const std::string reference(ref);
  const auto fromRequirement = [](const client::Requirement& r) {
    // The type is read from the found record, not from what the caller asked for, because one
    // lookup serves both requirements and tasks.
    return Owner{r.Kind, {r.ID, r.Identifier, r.Title}};
  };
  const auto fromConstraint = [](const client::Constraint& c) {
    return Owner{"constraint", {c.ID, c.Identifier, c.Title}};
  };
  const auto fromDefect = [](const client::Defect& d) { return Owner{"defect", {d.ID, d.Identifier, d.Title}}; };

  if (type.empty()) {
    // Identifiers of requirements, tasks, constraints and defects share one
    // form, so each kind is asked for in turn until one answers.
    if (!IsIdentifier(ref)) {
      return base::New(base::Quote(ref) + " is not an identifier like FR-12; pass a type (" + kOwnerTypes + ")");
    }
    auto r = C.Requirement(ctx, ProductID, ref);
    if (r.ok()) return fromRequirement(*r);
    // Only a not-found answer moves the search on to the next kind. Any other error ends it, or a
    // failed request would be reported as a missing item.
    if (!client::IsNotFound(r.error())) return r.error();
    auto c = C.Constraint(ctx, ProductID, ref);
    if (c.ok()) return fromConstraint(*c);
    if (!client::IsNotFound(c.error())) return c.error();
    auto d = C.Defect(ctx, ProductID, ref);
    if (d.ok()) return fromDefect(*d);
    // Reached after the other lookups have missed too, so the message names all the kinds that
    // were tried.
    if (client::IsNotFound(d.error())) return notFound("requirement, task, constraint or defect", reference);
    return d.error();
  }
  if (type == "requirement" || type == "task") {
    auto r = requirement(ctx, ref, type);
    if (!r.ok()) return r.error();
    return fromRequirement(*r);
  }
  if (type == "constraint") {
    auto c = C.Constraint(ctx, ProductID, ref);
    if (!c.ok() && client::IsNotFound(c.error())) return notFound("requirement, task or constraint", reference);
    if (!c.ok()) return c.error();
    return fromConstraint(*c);
  }
  if (type == "defect") {
    auto d = findDefect(ctx, ref);
    if (!d.ok()) return d.error();
    return fromDefect(*d);
  }
  if (type == "test_case" || type == "test") {
    auto t = findTestCase(ctx, ref);
    if (!t.ok()) return t.error();
    // The identifier stays empty for test cases, capabilities and components; the ID and the title
    // or name stand for them.
    return Owner{"test_case", {t->ID, "", t->Title}};
  }
  if (type == "capability") {
    auto c = findCapability(ctx, ref);
    if (!c.ok()) return c.error();
    return Owner{"capability", {c->ID, "", c->Name}};
  }
  if (type == "component") {
    auto c = findComponent(ctx, ref);
    if (!c.ok()) return c.error();
    return Owner{"component", {c->ID, "", c->Name}};
  }
  return base::New("cannot comment on " + base::Quote(type) + "; types: " + kOwnerTypes);
}

base::Result<CommentResult> Session::AddComment(Ctx ctx, const NewComment& in) {
  const std::string_view ref = base::TrimSpace(in.Ref);
  if (ref.empty()) return base::New("a reference to the commented item is required");
  // Trimming serves this test alone. The body is stored as given, with its leading and trailing
  // blanks. Both checks come before the first request.
  if (base::TrimSpace(in.Body).empty()) return base::New("the comment body is empty");
  // The members, who name the comment's author, come with the owner.
  auto owner = fetchAlongside<std::pair<std::string, Ref>>(
      ctx, [&] { return commentOwner(ctx, base::ToLower(base::TrimSpace(in.Type)), ref); }, {Lookup::Members});
  if (!owner.ok()) return owner.error();
  // The comment is attached by the ID that commentOwner found, not by the reference as typed, such
  // as FR-12.
  auto stored = C.CreateComment(ctx, ProductID, owner->first, owner->second.ID, in.Body);
  if (!stored.ok()) return stored.error();
  auto names = usernames(ctx);
  if (!names.ok()) return names.error();
  return CommentResult{owner->first, owner->second, commentView(**names, *stored)};
}

}  // namespace ops
