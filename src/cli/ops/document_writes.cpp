// Creating, changing, deleting, linking and restoring documents. The
// service keeps every change of content as a new revision.
#include "base/text.h"
#include "cli/ops/errors.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {
namespace {

// A given reference resolved to an ID: absent stays absent, a blank one
// becomes the empty ID that clears the field.
template <class Find>
base::Result<std::optional<std::string>> resolveOptional(const std::optional<std::string>& ref, Find find) {
  // The finder runs only for text that is left after trimming, so an absent or blank reference
  // costs no lookup.
  if (!ref) return std::optional<std::string>();
  const std::string_view trimmed = base::TrimSpace(*ref);
  if (trimmed.empty()) return std::optional<std::string>(std::string());
  base::Result<std::string> id = find(trimmed);
  if (!id.ok()) return id.error();
  return std::optional<std::string>(std::move(*id));
}

// Reduces what a finder returns to the ID that resolveOptional expects and keeps the finder's
// error as it is, so its message reaches the user.
template <class T>
base::Result<std::string> idOf(const base::Result<T>& found) {
  if (!found.ok()) return found.error();
  return found->ID;
}

// NewDocument has plain strings, where empty means not given; placement takes optionals, where a
// given empty string would mean clear.
std::optional<std::string> givenIfNotEmpty(const std::string& s) {
  return s.empty() ? std::nullopt : std::optional<std::string>(s);
}

}  // namespace

// Resolves the three references one after the other, and the first failure ends the work.
// CreateDocument and UpdateDocument share it, so it keeps absent and cleared apart even though a
// create has no use for the difference.
base::Result<Placement> Session::placement(Ctx ctx, const std::optional<std::string>& component,
                                           const std::optional<std::string>& capability,
                                           const std::optional<std::string>& milestone) {
  auto componentID = resolveOptional(component, [&](std::string_view ref) { return idOf(findComponent(ctx, ref)); });
  if (!componentID.ok()) return componentID.error();
  auto capabilityID =
      resolveOptional(capability, [&](std::string_view ref) { return idOf(findCapability(ctx, ref)); });
  if (!capabilityID.ok()) return capabilityID.error();
  // The return type is spelled out because the body returns an error in one place and a result in
  // another, which could not be deduced as one type.
  auto milestoneID = resolveOptional(milestone, [&](std::string_view ref) -> base::Result<std::string> {
    auto list = milestones(ctx);
    if (!list.ok()) return list.error();
    // Milestones are matched against the list by ID or name, and the name comparison ignores case,
    // so "beta" finds "Beta".
    return idOf(match<client::Milestone>(
        "milestone", ref, **list, [](const auto& m) { return m.ID; }, [](const auto& m) { return m.Name; },
        [&](const client::Milestone& m) { return base::EqualFold(m.Name, ref); }));
  });
  if (!milestoneID.ok()) return milestoneID.error();
  return Placement{std::move(*componentID), std::move(*capabilityID), std::move(*milestoneID)};
}

base::Result<DocumentDetail> Session::CreateDocument(Ctx ctx, const NewDocument& in) {
  // SupersededByID receives the trimmed reference as typed, such as DOC-4. Unlike the placement
  // fields it is not looked up here first.
  client::DocumentCreate body{.Title = std::string(base::TrimSpace(in.Title)),
                              .Body = in.Body,
                              .Format = in.Format,
                              .State = in.State,
                              .SupersededByID = std::string(base::TrimSpace(in.SupersededBy))};
  if (body.Title.empty()) return base::New("a title is required");
  auto place =
      placement(ctx, givenIfNotEmpty(in.Component), givenIfNotEmpty(in.Capability), givenIfNotEmpty(in.Milestone));
  if (!place.ok()) return place.error();
  // A new document has no earlier value to keep, so an absent ID simply becomes the empty one.
  body.ComponentID = place->ComponentID.value_or("");
  body.CapabilityID = place->CapabilityID.value_or("");
  body.MilestoneID = place->MilestoneID.value_or("");
  auto created = C.CreateDocument(ctx, ProductID, body);
  if (!created.ok()) return created.error();
  return ShowDocument(ctx, created->ID);
}

base::Result<DocumentDetail> Session::UpdateDocument(Ctx ctx, const DocumentChange& in) {
  // The document and its placement resolve at once, with the lists the
  // document read back after the change needs.
  std::optional<base::Result<client::Document>> doc;
  // Both variables are filled from inside the tasks below, so they are declared outside and have
  // to outlive them.
  Placement place;
  // The code after this check counts on both tasks having succeeded: it reads doc without testing
  // it again. An unknown component or milestone therefore stops the update before anything is
  // changed.
  if (base::Error e = alongside(ctx,
                                {[&] {
                                   doc = document(ctx, in.Ref);
                                   return doc->ok() ? base::Error() : doc->error();
                                 },
                                 [&] { return base::Store(placement(ctx, in.Component, in.Capability, in.Milestone),
                                                          place); }},
                                kDocumentViewLookups)) {
    return e;
  }
  // Optionals are copied as they are, so a field the caller left out stays absent in the patch,
  // while a present empty one is sent.
  client::DocumentPatch patch{.Title = in.Title,
                              .Body = in.Body,
                              .Format = in.Format,
                              .State = in.State,
                              .ComponentID = place.ComponentID,
                              .CapabilityID = place.CapabilityID,
                              .MilestoneID = place.MilestoneID};
  // Set only when given, to keep the difference: blanks become the empty ID that clears the field,
  // " DOC-4 " becomes "DOC-4", and an absent value leaves the patch untouched.
  if (in.SupersededBy) patch.SupersededByID = std::string(base::TrimSpace(*in.SupersededBy));
  auto updated = C.UpdateDocument(ctx, ProductID, (*doc)->ID, patch);
  if (!updated.ok()) return updated.error();
  return ShowDocument(ctx, (*doc)->ID);
}

base::Result<DocumentSummary> Session::DeleteDocument(Ctx ctx, std::string_view ref) {
  // The document is read first because its summary is the answer, and it could not be fetched once
  // deleted. The summary thus shows the state before the deletion.
  auto doc = document(ctx, ref);
  if (!doc.ok()) return doc.error();
  if (base::Error e = C.DeleteDocument(ctx, ProductID, doc->ID)) return e;
  return documentSummary(*doc);
}

base::Result<DocumentDetail> Session::LinkDocument(Ctx ctx, const DocumentLinks& in) {
  if (in.Items.empty()) return base::New("name at least one requirement, constraint or test case, e.g. FR-12");
  auto doc = document(ctx, in.Document);
  if (!doc.ok()) return doc.error();

  // All items are resolved before the first link is touched, so a mistyped item in the list leaves
  // the document's links as they were.
  std::vector<linkTarget> targets;
  for (const std::string& item : in.Items) {
    const std::string trimmed(base::TrimSpace(item));
    if (IsIdentifier(trimmed)) {
      auto target = requirementOrConstraint(ctx, trimmed);
      if (!target.ok()) return target.error();
      // The lookup has three outcomes: an error, a target, or success without a target. The last
      // one falls through to the test cases below.
      if (*target) {
        // Tasks share the identifier form of requirements, so this can be told only after the
        // lookup.
        if ((*target)->Task) {
          return base::New((*target)->Identifier + " is a task; documents link to requirements, constraints and "
                                                    "test cases");
        }
        targets.push_back(**target);
        continue;
      }
    }
    // Test identifiers and IDs have no fixed form; identifier-like items
    // that are neither requirement nor constraint may still be test cases.
    auto test = findTestCase(ctx, trimmed);
    if (!test.ok()) {
      // The test case lookup is the last attempt, so its not-found error is replaced by one that
      // names all the kinds accepted. Other errors keep their own text.
      if (test.error().As<NotFoundError>() != nullptr) {
        return notFound("requirement, constraint or test case", trimmed);
      }
      return test.error();
    }
    // The identifier is left empty because the loop below uses just the type and the ID.
    targets.push_back({"test_case", test->ID, "", false});
  }

  // Every target is a request of its own, sent in the order given. The first error ends the loop,
  // and nothing here takes back the links already changed.
  for (const linkTarget& t : targets) {
    const base::Error e = in.Unlink ? C.UnlinkDocument(ctx, ProductID, doc->ID, t.Type, t.ID)
                                    : C.LinkDocument(ctx, ProductID, doc->ID, t.Type, t.ID);
    if (e) return e;
  }
  return ShowDocument(ctx, doc->ID);
}

base::Result<DocumentDetail> Session::RestoreDocument(Ctx ctx, const RestoreRevision& in) {
  // Zero is the value of a revision that was not given, so it is refused here together with
  // negative numbers.
  if (in.Revision <= 0) return base::New("name the revision to restore");
  auto doc = document(ctx, in.Ref);
  if (!doc.ok()) return doc.error();
  auto restored = C.RestoreDocument(ctx, ProductID, doc->ID, in.Revision);
  if (!restored.ok()) {
    // The document itself was found just above, so not found is taken to mean the revision, and
    // the message reads like "7 of DOC-3".
    if (client::IsNotFound(restored.error())) {
      return notFound("revision", std::to_string(in.Revision) + " of " + doc->Identifier);
    }
    return restored.error();
  }
  return ShowDocument(ctx, doc->ID);
}

}  // namespace ops
