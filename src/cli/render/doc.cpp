/*
 * Collects Markdown in one buffer that grows in call order, and str() settles how it ends. Most
 * block methods close with an empty line, but kv does not, so that properties in a row form one
 * list; callers add gap() after the last. The comment renderers below are built from these same
 * calls.
 */
#include "cli/render/doc.h"

#include "base/text.h"

namespace render {

void doc::h(int level, std::string_view title) {
  buf_.append(static_cast<size_t>(level), '#').append(" ");
  base::AppendEscapedControls(buf_, title);
  buf_.append("\n\n");
}

void doc::text(std::string_view body) {
  // A body of nothing but blanks counts as empty here.
  const std::string_view trimmed = base::TrimSpace(body);
  base::AppendEscapedControls(buf_, trimmed.empty() ? std::string_view("_none_") : trimmed);
  buf_.append("\n\n");
}

void doc::list(const std::vector<std::string>& items) {
  if (items.empty()) {
    buf_.append("_none_\n\n");
    return;
  }
  for (const std::string& item : items) {
    buf_.append("- ");
    base::AppendEscapedControls(buf_, item);
    buf_ += '\n';
  }
  buf_ += '\n';
}

void doc::table(const std::vector<std::string>& headers, const std::vector<Row>& rows) {
  buf_.append(markdownTable("none", headers, rows)) += '\n';
}

void doc::kv(std::string_view label, std::string_view value) {
  if (value.empty()) return;
  buf_.append("- **");
  base::AppendEscapedControls(buf_, label);
  buf_.append(":** ");
  base::AppendEscapedControls(buf_, value);
  buf_ += '\n';
}

void doc::raw(std::string_view s) { base::AppendEscapedControls(buf_, s); }

std::string doc::str() const {
  // Trimming a copy leaves the buffer as it was, so more can be appended afterwards. An empty
  // document comes out as a single line feed.
  std::string out = buf_;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  out += '\n';
  return out;
}

void comments(doc& d, const std::vector<ops::CommentView>& list) {
  d.h(2, "Comments");
  if (list.empty()) {
    d.raw("_none_\n\n");
    return;
  }
  for (const ops::CommentView& c : list) {
    d.raw("**" + c.Author + "** (" + c.CreatedAt + "):\n\n" + std::string(base::TrimSpace(c.Body)) + "\n\n");
  }
}

base::Error Comment(base::Writer& w, const ops::CommentResult& r) {
  std::string ownerType = r.OwnerType;
  // An owner type such as "test_case" reads "test case" in the heading.
  for (char& c : ownerType) {
    if (c == '_') c = ' ';
  }
  const std::string owner = r.Owner.Identifier.empty() ? r.Owner.Title : r.Owner.Identifier + " " + r.Owner.Title;
  doc d;
  d.h(1, "Comment added to " + ownerType + " " + owner);
  d.kv("Author", r.Comment.Author);
  d.kv("Created", r.Comment.CreatedAt);
  d.gap();
  d.text(r.Comment.Body);
  return d.write(w);
}

}  // namespace render
