/*
 * Adds the read side of the documents group to a catalogue: listing documents, showing one,
 * listing its revisions and comparing two of them. Each handler passes the members its session
 * operation needs from the input record, then hands the operation's result, together with a
 * renderer, to a helper that forms the answer. The handlers keep no state between calls.
 */
#include "cli/mcp/catalogue.h"
#include "cli/render/documents.h"

namespace mcp {

void registerDocumentReadTools(Catalogue& c, const handlers& h) {
  readTool<Paged<Limited<ops::DocumentQuery>>>(
      c, h, Group::documents, "list_documents", "List documents",
      "List the product's documents: protocols, schemas, interface contracts and other texts that define the "
      "product. Only current documents are binding; drafts are work in progress, superseded ones are history.",
      [](Ctx ctx, ops::Session& s, const Paged<Limited<ops::DocumentQuery>>& q) {
        // The session gets the three filters alone; q goes to paged as well, for the members that
        // Paged and Limited put round the query.
        return paged(s.ListDocuments(ctx, q.State, q.Format, q.Search), q, render::Documents);
      });
  readTool<RefInput>(c, h, Group::documents, "get_document", "Show a document",
                     "One document by identifier (e.g. DOC-3) or ID, with its full content (Markdown, or the schema "
                     "or protocol text itself for other formats), the requirements, constraints and test cases it is "
                     "linked to, and comments. Read the documents a requirement names before implementing it, and "
                     "treat a current document as the definition to follow.",
                     shownByRef([](ops::Session& s, Ctx ctx, std::string_view ref) { return s.ShowDocument(ctx, ref); },
                                render::Document));
  readTool<Paged<Limited<RefInput>>>(
      c, h, Group::documents, "document_revisions", "List document revisions",
      "The revisions of a document, newest first. Every change to its title, content or format is a revision.",
      [](Ctx ctx, ops::Session& s, const Paged<Limited<RefInput>>& in) -> Outcome<Items<ops::RevisionView>> {
        // A set error ends the call before the session is asked. The two returns differ in type,
        // so the lambda has to spell out its Outcome.
        if (base::Error e = requireRef(in.Ref)) return e;
        return paged(s.DocumentRevisions(ctx, in.Ref), in, render::Revisions);
      });
  readTool<ops::DiffQuery>(c, h, Group::documents, "document_diff", "Compare document revisions",
                           "Compare two revisions of a document as a unified diff; by default the latest with the one "
                           "before it. Use it to see what changed in a definition since the code was written.",
                           [](Ctx ctx, ops::Session& s, const ops::DiffQuery& q) -> Outcome<ops::DocumentDiffView> {
                             // Checked before the session is asked, as in document_revisions. From
                             // and To are passed on as they came.
                             if (base::Error e = requireRef(q.Ref)) return e;
                             return shown(s.DocumentDiff(ctx, q.Ref, q.From, q.To), render::Diff);
                           });
}

}  // namespace mcp
