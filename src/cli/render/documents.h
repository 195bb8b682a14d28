// Lists and views of documents, revisions and diffs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/io.h"
#include "cli/ops/document_views.h"
#include "cli/output/format.h"
#include "cli/render/console_markdown.h"

namespace render {

base::Error Documents(base::Writer& w, output::Format f, const std::vector<ops::DocumentSummary>& list);
// The whole document, its content fenced by format; the same text for table and md.
base::Error Document(base::Writer& w, const ops::DocumentDetail& d);
// The same laid out for the terminal, the document's own content set apart
// behind a gutter so that its headings cannot be taken for the view's.
base::Error DocumentAtConsole(base::Writer& w, const ops::DocumentDetail& d, const ConsoleStyle& style);
base::Error Revisions(base::Writer& w, output::Format f, const std::vector<ops::RevisionView>& list);
base::Error Diff(base::Writer& w, const ops::DocumentDiffView& v);

// A fenced code block whose fence is longer than any run of backticks in
// the body (at least three), followed by an empty line.
std::string codeBlock(std::string_view info, std::string_view body);

}  // namespace render
