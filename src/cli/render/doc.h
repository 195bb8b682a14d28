// A Markdown document under construction. Renderers append headings,
// paragraphs, lists, tables and properties in order and write the whole
// document once. Everything appended is service or report text, or the
// renderer's own around it: its control characters are escaped
// (base::EscapeControls) as it goes in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/io.h"
#include "cli/ops/refs.h"
#include "cli/render/table.h"

namespace render {

class doc {
 public:
  // "#" times level, the title, and an empty line.
  void h(int level, std::string_view title);
  // The trimmed body, or "_none_", and an empty line.
  void text(std::string_view body);
  void section(int level, std::string_view title, std::string_view body) {
    h(level, title);
    text(body);
  }
  // One "- " bullet per item and an empty line, or "_none_".
  void list(const std::vector<std::string>& items);
  // A Markdown table ("_none_" without rows) and an empty line.
  void table(const std::vector<std::string>& headers, const std::vector<Row>& rows);
  // "- **label:** value"; nothing for an empty value.
  void kv(std::string_view label, std::string_view value);
  void gap() { buf_ += '\n'; }
  // Appends text as it is but for escaped control characters.
  void raw(std::string_view s);
  // What was appended so far, as it stands.
  const std::string& raw() const { return buf_; }

  // The document with exactly one final line feed.
  std::string str() const;
  base::Error write(base::Writer& w) const { return w.Write(str()); }

 private:
  std::string buf_;
};

// The Comments section: each comment's author, time and trimmed body.
void comments(doc& d, const std::vector<ops::CommentView>& list);

// The confirmation of an added comment.
base::Error Comment(base::Writer& w, const ops::CommentResult& r);

}  // namespace render
