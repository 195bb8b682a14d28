/*
 * Reads documents for display: the list, one document with all that belongs to it, its revisions
 * and the difference between two of them. Except for the list, each query first resolves the
 * reference through Session::document and then uses the ID it found. ShowDocument fetches the
 * parts at once, with each task filling its own part of the shared view. Names that cannot be
 * found are left empty, whereas failing links or comments fail the view unless access is
 * forbidden. The document writes end in ShowDocument as well, apart from deletion.
 */
#include "base/concurrently.h"
#include "base/text.h"
#include "cli/ops/errors.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {
namespace {

// The name of id in a lookup that may have failed; decorations such as a
// document's component never fail a view.
std::string decoration(const base::Result<NameMap>& names, const std::string& id) {
  if (id.empty() || !names.ok()) return "";
  const auto it = names->find(id);
  return it == names->end() ? "" : it->second;
}

}  // namespace

DocumentSummary documentSummary(const client::Document& d) {
  return {d.ID, d.Identifier, d.Title, d.Format, d.State, d.Revision, d.FileName, d.UpdatedAt};
}

base::Result<std::vector<DocumentSummary>> Session::ListDocuments(Ctx ctx, std::string_view state,
                                                                  std::string_view format, std::string_view search) {
  auto list = C.Documents(ctx, ProductID, state, format, search, false);
  if (!list.ok()) return list.error();
  std::vector<DocumentSummary> out;
  out.reserve(list->size());
  for (const auto& d : *list) out.push_back(documentSummary(d));
  return out;
}

base::Result<client::Document> Session::document(Ctx ctx, std::string_view ref) {
  auto d = C.Document(ctx, ProductID, base::TrimSpace(ref));
  // Only not found is reworded, with the reference as the user typed it; every other error is
  // returned unchanged.
  if (!d.ok() && client::IsNotFound(d.error())) return notFound("document", std::string(ref));
  return d;
}

base::Result<DocumentDetail> Session::ShowDocument(Ctx ctx, std::string_view ref) {
  auto doc = fetchAlongside<client::Document>(
      ctx, [&] { return document(ctx, ref); }, kDocumentViewLookups);
  if (!doc.ok()) return doc.error();
  DocumentDetail d;
  // The cast assigns just the inherited summary part and leaves the detail's own members for the
  // steps below.
  static_cast<DocumentSummary&>(d) = documentSummary(*doc);
  d.Body = doc->Body;
  // The parts are fetched at once; decorations that fail stay empty.
  auto links = [&](const char* kind, std::vector<Ref>* target) {
    // The kind and the target are captured by value because they are parameters of the outer
    // lambda and are gone when the task runs. The context and the document belong to ShowDocument,
    // which must not return before the tasks have ended.
    return [this, &ctx, &doc, kind, target] {
      auto items = C.DocumentLinks(ctx, ProductID, doc->ID, kind);
      if (!items.ok()) {
        // A role that may not read these links sees them empty.
        return client::IsForbidden(items.error()) ? base::Error() : items.error();
      }
      for (const auto& item : *items) {
        // Test cases may carry a test identifier instead: with Identifier empty and TestIdentifier
        // "login-ok", the reference shows "login-ok".
        target->push_back({item.ID, item.Identifier.empty() ? item.TestIdentifier : item.Identifier, item.Title});
      }
      return base::Error();
    };
  };
  // The tasks share d without a lock, which works because no two of them write the same member. A
  // task added here has to keep to that.
  base::Error e = base::Concurrently({
      [&] {
        if (doc->SupersededByID.empty()) return base::Error();
        // The service gives the replacing document by ID, so a further request is needed to show
        // its identifier.
        if (auto by = C.Document(ctx, ProductID, doc->SupersededByID); by.ok()) d.SupersededBy = by->Identifier;
        return base::Error();
      },
      [&] {
        if (!doc->ComponentID.empty()) d.Component = decoration(componentNames(ctx), doc->ComponentID);
        return base::Error();
      },
      [&] {
        if (!doc->CapabilityID.empty()) d.Capability = decoration(capabilityNames(ctx), doc->CapabilityID);
        return base::Error();
      },
      [&] {
        if (!doc->MilestoneID.empty()) d.Milestone = decoration(milestoneNames(ctx), doc->MilestoneID);
        return base::Error();
      },
      links("requirement", &d.Requirements),
      links("constraint", &d.Constraints),
      links("test_case", &d.TestCases),
      [&] {
        auto notes = comments(ctx, "document", doc->ID);
        if (notes.ok()) d.Comments = std::move(*notes);
        // Forbidden comments are treated like forbidden links: the list stays empty and the view
        // succeeds.
        return notes.ok() || client::IsForbidden(notes.error()) ? base::Error() : notes.error();
      },
  });
  if (e) return e;
  return d;
}

base::Result<std::vector<RevisionView>> Session::DocumentRevisions(Ctx ctx, std::string_view ref) {
  auto doc = fetchAlongside<client::Document>(ctx, [&] { return document(ctx, ref); }, {Lookup::Members});
  if (!doc.ok()) return doc.error();
  auto revisions = C.DocumentRevisions(ctx, ProductID, doc->ID);
  if (!revisions.ok()) return revisions.error();
  auto names = usernames(ctx);
  // This needs a name of its own because known may refer to it throughout the loop. With no member
  // names at hand the revisions are still listed.
  const NameMap empty;
  const NameMap& known = names.ok() ? **names : empty;
  std::vector<RevisionView> out;
  for (const auto& r : *revisions) {
    out.push_back({r.Revision, r.Title, r.Format, r.UserID.empty() ? "" : person(known, r.UserID), r.CreatedAt});
  }
  return out;
}

base::Result<DocumentDiffView> Session::DocumentDiff(Ctx ctx, std::string_view ref, int64_t from, int64_t to) {
  auto doc = document(ctx, ref);
  if (!doc.ok()) return doc.error();
  auto diff = C.DocumentDiff(ctx, ProductID, doc->ID, from, to);
  if (!diff.ok()) {
    if (client::IsNotFound(diff.error())) {
      // Either number may be the missing one, so the message names both, as in "3 or 9 of DOC-3".
      return notFound("revision", std::to_string(from) + " or " + std::to_string(to) + " of " + doc->Identifier);
    }
    return diff.error();
  }
  // The revision numbers come from the answer and not from the arguments, which may be zero for
  // the defaults.
  return DocumentDiffView{doc->Identifier, diff->From.Revision, diff->To.Revision, diff->TitleChanged,
                          diff->FormatChanged, diff->Unified};
}

}  // namespace ops
