// Queries and views of documents, their revisions and diffs.
#pragma once

#include <string>
#include <vector>

#include "cli/ops/refs.h"
#include "json/record.h"

namespace ops {

using json::field;
using json::omitempty;

// Each field may be left out and then stays empty. The three match the filter arguments of
// Session::ListDocuments, which hands them to the service as they are.
struct DocumentQuery {
  std::string State, Format, Search;

  static constexpr auto Fields() {
    return json::fields(
        field("state", &DocumentQuery::State, omitempty, "only documents in this state: draft, current or superseded"),
        field("format", &DocumentQuery::Format, omitempty,
              "only documents of this format, e.g. markdown, json, yaml, proto"),
        field("search", &DocumentQuery::Search, omitempty, "substring of the title or identifier"));
  }
};

// Zero marks a revision that was not given. By the defaults described below, a document whose
// latest revision is 7 is compared from 6 to 7 when both are left out. DocumentDiff passes the
// zeros through and leaves the choice to the service.
struct DiffQuery {
  std::string Ref;
  int64_t From = 0, To = 0;

  static constexpr auto Fields() {
    return json::fields(field("ref", &DiffQuery::Ref, "the document, e.g. DOC-3"),
                        field("from", &DiffQuery::From, omitempty, "older revision; default the one before 'to'"),
                        field("to", &DiffQuery::To, omitempty, "newer revision; default the latest"));
  }
};

// documentSummary fills this by position. The first five members are all strings, so swapping two
// of them would still compile and put values under the wrong keys; change both places together.
struct DocumentSummary {
  std::string ID;
  std::string Identifier;
  std::string Title;
  std::string Format;
  std::string State;
  int64_t Revision = 0;
  std::string File;
  std::string UpdatedAt;

  static constexpr auto Fields() {
    return json::fields(field("id", &DocumentSummary::ID), field("identifier", &DocumentSummary::Identifier),
                        field("title", &DocumentSummary::Title), field("format", &DocumentSummary::Format),
                        field("state", &DocumentSummary::State), field("revision", &DocumentSummary::Revision),
                        field("file", &DocumentSummary::File), field("updated_at", &DocumentSummary::UpdatedAt));
  }
};

// ShowDocument assigns the inherited part in one step and fills the rest from separate requests.
// An empty Component, Capability, Milestone or SupersededBy can mean either not set or that its
// lookup failed. An empty list can also mean that the reader may not see those links or comments.
struct DocumentDetail : DocumentSummary {
  std::string Body;
  std::string SupersededBy;
  std::string Component;
  std::string Capability;
  std::string Milestone;
  std::vector<Ref> Requirements;
  std::vector<Ref> Constraints;
  std::vector<Ref> TestCases;
  std::vector<CommentView> Comments;

  static constexpr auto Fields() {
    // Starting from the summary's own fields keeps the two views in step: a field added there
    // appears here too.
    return json::fields(DocumentSummary::Fields(), field("body", &DocumentDetail::Body),
                        field("superseded_by", &DocumentDetail::SupersededBy, omitempty),
                        field("component", &DocumentDetail::Component, omitempty),
                        field("capability", &DocumentDetail::Capability, omitempty),
                        field("milestone", &DocumentDetail::Milestone, omitempty),
                        field("requirements", &DocumentDetail::Requirements),
                        field("constraints", &DocumentDetail::Constraints),
                        field("test_cases", &DocumentDetail::TestCases), field("comments", &DocumentDetail::Comments));
  }
};

// Also filled by position, in DocumentRevisions. Author is empty when the revision carries no user
// ID. The content is not part of this view.
struct RevisionView {
  int64_t Revision = 0;
  std::string Title, Format, Author, CreatedAt;

  static constexpr auto Fields() {
    return json::fields(field("revision", &RevisionView::Revision), field("title", &RevisionView::Title),
                        field("format", &RevisionView::Format), field("author", &RevisionView::Author),
                        field("created_at", &RevisionView::CreatedAt));
  }
};

// From and To are the revisions the service reports having compared, so they hold real numbers
// even when the query left them at zero. Title and format changes have flags of their own beside
// the unified text.
struct DocumentDiffView {
  std::string Document;
  int64_t From = 0, To = 0;
  bool TitleChanged = false, FormatChanged = false;
  std::string Unified;

  static constexpr auto Fields() {
    return json::fields(field("document", &DocumentDiffView::Document), field("from", &DocumentDiffView::From),
                        field("to", &DocumentDiffView::To), field("title_changed", &DocumentDiffView::TitleChanged),
                        field("format_changed", &DocumentDiffView::FormatChanged),
                        field("unified", &DocumentDiffView::Unified));
  }
};

}  // namespace ops
