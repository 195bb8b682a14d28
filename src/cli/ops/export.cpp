/*
 * Prepares exports for writing: the specification text with its size and digest, and document
 * contents paired with file names. Both document methods build their result through documentFile,
 * so a name that fails IsDocumentFileName becomes an error and never a DocumentFile.
 */
#include "base/sha256.h"
#include "cli/ops/errors.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "client/errors.h"

namespace ops {
namespace {

// A format added here also needs its extension in IsDocumentFileName, or documentFile refuses it.
std::string extensionOf(const std::string& format) {
  if (format == "markdown") return ".md";
  for (const char* named : {"json", "yaml", "xml", "proto", "sql", "graphql"}) {
    if (format == named) return "." + format;
  }
  return ".txt";
}

// The file name of a document's content, checked: whatever identifier the
// service reports, a name that passes lands directly in the target folder.
base::Result<DocumentFile> documentFile(const std::string& identifier, const std::string& format, std::string body) {
  std::string name = identifier + extensionOf(format);
  if (!IsDocumentFileName(name)) return base::New("refusing to write a document as " + base::Quote(name));
  return DocumentFile{std::move(name), std::move(body)};
}

}  // namespace

base::Result<std::pair<std::string, SpecificationView>> Session::Specification(Ctx ctx, bool tasks, bool drafts) {
  auto text = C.Specification(ctx, ProductID, tasks, drafts);
  if (!text.ok()) return text.error();
  // Size and digest are taken before the text is moved out below.
  SpecificationView v{ProductID, tasks, drafts, static_cast<int64_t>(text->size()), base::SHA256Hex(*text)};
  return std::pair{std::move(*text), std::move(v)};
}

base::Result<DocumentFile> Session::DocumentFileOf(Ctx ctx, std::string_view ref, int64_t revision) {
  auto doc = document(ctx, ref);
  if (!doc.ok()) return doc.error();
  // Zero or a negative number selects the content that came with the document, without a second
  // request.
  if (revision <= 0) return documentFile(doc->Identifier, doc->Format, std::move(doc->Body));
  auto rev = C.DocumentRevision(ctx, ProductID, doc->ID, revision);
  if (!rev.ok()) {
    if (client::IsNotFound(rev.error())) return notFound("revision", std::to_string(revision) + " of " + doc->Identifier);
    return rev.error();
  }
  // The format is the revision's own: if DOC-3 is json now but was markdown in revision 2, that
  // revision becomes DOC-3.md.
  return documentFile(doc->Identifier, rev->Format, std::move(rev->Body));
}

base::Result<std::vector<DocumentFile>> Session::ExportedDocumentFiles(Ctx ctx, bool drafts) {
  // One request carries every document with its content.
  auto list = C.Documents(ctx, ProductID, "", "", "", true);
  if (!list.ok()) {
    // A role that may not read documents exports none.
    if (client::IsForbidden(list.error())) return std::vector<DocumentFile>();
    return list.error();
  }
  std::vector<DocumentFile> files;
  for (auto& d : *list) {
    // Current documents always pass, drafts only on request, other states never.
    if (d.State != "current" && !(drafts && d.State == "draft")) continue;
    auto file = documentFile(d.Identifier, d.Format, std::move(d.Body));
    // One refused name fails the whole export, so no partial list is returned.
    if (!file.ok()) return file.error();
    files.push_back(std::move(*file));
  }
  return files;
}

}  // namespace ops
