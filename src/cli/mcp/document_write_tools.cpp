/*
 * Adds the tools that change documents to a catalogue. Each handler gives its whole input record
 * to one session operation and passes the result on with render::Document, so an agent reads the
 * outcome of a change in the same form from each of these tools. Linking and unlinking share one
 * handler maker and one session operation, and differ in a flag of the record.
 */
#include "cli/mcp/catalogue.h"
#include "cli/render/documents.h"

namespace mcp {
namespace {

// link_document and unlink_document differ only in the direction.
auto linkDocument(bool unlink) {
  // unlink is captured by value because the handler outlives this call. The record is taken by
  // value so that its direction can be set: whatever Unlink held on arrival is overwritten, and
  // the tool that was called decides.
  return [unlink](Ctx ctx, ops::Session& s, ops::DocumentLinks in) {
    in.Unlink = unlink;
    return shown(s.LinkDocument(ctx, in), render::Document);
  };
}

}  // namespace

void registerDocumentWriteTools(Catalogue& c, const handlers& h) {
  writeTool<ops::NewDocument>(
      c, h, Group::documents, "create_document", "Create a document",
      "Create a document that defines part of the product, such as a protocol (markdown) or a schema (json, yaml, "
      "proto, ...). The content is stored byte for byte. New documents are drafts unless state is current. Requires "
      "the product owner role. Returns the document.",
      false, [](Ctx ctx, ops::Session& s, const ops::NewDocument& in) {
        return shown(s.CreateDocument(ctx, in), render::Document);
      });
  writeTool<ops::DocumentChange>(
      c, h, Group::documents, "update_document", "Update a document",
      "Change a document; omitted fields stay. New content replaces the whole body and becomes a new revision, so "
      "nothing is lost. Set state current to make it binding, or superseded with superseded_by naming its "
      "replacement. Requires the product owner role.",
      true, [](Ctx ctx, ops::Session& s, const ops::DocumentChange& in) {
        return shown(s.UpdateDocument(ctx, in), render::Document);
      });
  writeTool<ops::DocumentLinks>(
      c, h, Group::documents, "link_document", "Link a document",
      "Link a document to the requirements (FR-12) that introduce or change it, the constraints (SC-3) that require "
      "conformance to it, and the test cases that verify it. Tasks cannot be linked. Requires the product owner role.",
      true, linkDocument(false));
  // Takes the same record to the same session operation as link_document; the true given to
  // linkDocument ends up in Unlink and reverses the direction.
  writeTool<ops::DocumentLinks>(
      c, h, Group::documents, "unlink_document", "Unlink a document",
      "Remove links between a document and requirements, constraints or test cases. Requires the product owner role.",
      true, linkDocument(true));
  writeTool<ops::RestoreRevision>(
      c, h, Group::documents, "restore_document", "Restore a document revision",
      "Make the content of an earlier revision current again. It becomes a new revision; history is never rewritten. "
      "Requires the product owner role.",
      false, [](Ctx ctx, ops::Session& s, const ops::RestoreRevision& in) {
        // What comes back is rendered as a document, not as a revision.
        return shown(s.RestoreDocument(ctx, in), render::Document);
      });
}

}  // namespace mcp
