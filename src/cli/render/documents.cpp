/*
 * Renders document lists, single documents, revisions and diffs. A single document is first built
 * by parts() as three docs, which Document joins into one Markdown text and DocumentAtConsole lays
 * out separately to put the gutter on the content alone. Keeping both on parts() keeps their
 * fields and order the same.
 */
#include "cli/render/documents.h"

#include <algorithm>

#include "base/text.h"
#include "cli/render/console_markdown.h"
#include "cli/render/doc.h"
#include "cli/render/rows.h"

namespace render {

base::Error Documents(base::Writer& w, output::Format f, const std::vector<ops::DocumentSummary>& list) {
  std::vector<Row> rows;
  for (const auto& d : list) rows.push_back({d.Identifier, d.Title, d.Format, d.State, std::to_string(d.Revision)});
  return table(w, f, "No matching documents.", {"ID", "Title", "Format", "State", "Rev"}, rows);
}

std::string codeBlock(std::string_view info, std::string_view body) {
  size_t longest = 0;
  for (size_t i = 0; i < body.size();) {
    if (body[i] != '`') {
      ++i;
      continue;
    }
    size_t run = 0;
    while (i < body.size() && body[i] == '`') ++run, ++i;
    longest = std::max(longest, run);
  }
  // A body with four backticks in a row gets a fence of five. The body's final line feeds are then
  // dropped, so that no empty lines stand before the closing fence.
  const std::string fence(std::max<size_t>(3, longest + 1), '`');
  while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  return fence + std::string(info) + "\n" + std::string(body) + "\n" + fence + "\n\n";
}

namespace {

// The view in three parts: what comes before the content (title and
// properties, up to the Content heading), the content, and the links and
// comments after it.
struct documentParts {
  doc before, content, after;
};

documentParts parts(const ops::DocumentDetail& v) {
  documentParts p;
  doc& d = p.before;
  d.h(1, v.Identifier + " " + v.Title);
  d.kv("Format", v.Format);
  d.kv("State", v.State);
  d.kv("Revision", std::to_string(v.Revision));
  d.kv("Superseded by", v.SupersededBy);
  d.kv("Component", v.Component);
  d.kv("Capability", v.Capability);
  d.kv("Milestone", v.Milestone);
  d.kv("File", v.File);
  d.kv("ID", v.ID);
  d.gap();
  d.h(2, "Content");
  // Markdown content goes in as live Markdown, while other formats are shown literally in a fence.
  // codeBlock brings its own empty line at the end, so raw adds nothing.
  if (v.Format == "markdown") {
    p.content.text(v.Body);
  } else {
    p.content.raw(codeBlock(v.Format, v.Body));
  }
  doc& after = p.after;
  after.h(2, "Requirements");
  after.list(refLines(v.Requirements));
  after.h(2, "Constraints");
  after.list(refLines(v.Constraints));
  after.h(2, "Test cases");
  after.list(refLines(v.TestCases));
  comments(after, v.Comments);
  return p;
}

}  // namespace

base::Error Document(base::Writer& w, const ops::DocumentDetail& v) {
  const documentParts p = parts(v);
  // The first two parts are taken raw because their closing empty lines separate the blocks; str()
  // would cut them to one line feed. It is right for the last part, where the text ends.
  return w.Write(p.before.raw() + p.content.raw() + p.after.str());
}

base::Error DocumentAtConsole(base::Writer& w, const ops::DocumentDetail& v, const ConsoleStyle& style) {
  const documentParts p = parts(v);
  // Each part is parsed on its own, so a fence left open in the content cannot swallow the links
  // and comments after it. The added line feeds put back the empty lines that str() took off.
  return w.Write(ConsoleMarkdown(p.before.str(), style) + "\n" +
                 ConsoleQuoted(ConsoleMarkdown(p.content.str(), style), style) + "\n" +
                 ConsoleMarkdown(p.after.str(), style));
}

base::Error Revisions(base::Writer& w, output::Format f, const std::vector<ops::RevisionView>& list) {
  std::vector<Row> rows;
  for (const auto& r : list) {
    rows.push_back({std::to_string(r.Revision), r.Title, r.Format, r.Author.empty() ? "-" : r.Author, r.CreatedAt});
  }
  return table(w, f, "No revisions.", {"Rev", "Title", "Format", "Author", "Created"}, rows);
}

base::Error Diff(base::Writer& w, const ops::DocumentDiffView& v) {
  std::vector<std::string> notes;
  if (v.TitleChanged) notes.emplace_back("title changed");
  if (v.FormatChanged) notes.emplace_back("format changed");
  if (v.Unified.empty()) notes.emplace_back("content unchanged");
  std::string text;
  // Without notes the diff stands alone. With them a first line says what else changed, as in "D-1
  // revision 2 → 3: title changed, content unchanged", and for unchanged content that line is the
  // whole output.
  if (!notes.empty()) {
    text = base::EscapeControls(v.Document) + " revision " + std::to_string(v.From) + " → " + std::to_string(v.To) + ": " +
           base::Join(notes, ", ") + "\n";
  }
  base::AppendEscapedControls(text, v.Unified);
  return w.Write(text);
}

}  // namespace render
