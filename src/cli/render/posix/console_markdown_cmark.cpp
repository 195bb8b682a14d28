// Markdown laid out for the terminal from cmark-gfm's parse.
#include "cli/render/console_markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/text.h"

namespace render {
namespace {

// Bold and dim share the off sequence 22, while italics have their own.
constexpr const char* kBold = "\x1b[1m";
constexpr const char* kNotBold = "\x1b[22m";
constexpr const char* kItalic = "\x1b[3m";
constexpr const char* kNotItalic = "\x1b[23m";
constexpr const char* kDim = "\x1b[2m";
constexpr const char* kNotDim = "\x1b[22m";

// The columns text takes on screen: its characters, less our own SGR
// sequences (ESC [ … m), which take none.
size_t visibleWidth(std::string_view text) {
  // Counts decoded characters, not bytes: "ab" in bold is 11 bytes long but 2 wide. An escape
  // sequence without its closing "m" takes the rest of the text as having no width.
  size_t width = 0;
  for (size_t i = 0, n; i < text.size(); i += n) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      const size_t end = text.find('m', i);
      n = end == std::string_view::npos ? text.size() - i : end - i + 1;
      continue;
    }
    (void)base::DecodeRune(text, i, &n);
    ++width;
  }
  return width;
}

// The pieces are box-drawing characters of several bytes, which std::string's own fill constructor
// cannot repeat.
std::string repeat(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

std::string literal(cmark_node* n) {
  const char* text = cmark_node_get_literal(n);
  // cmark gives null for a node without literal text, which a std::string must not be built from.
  return text == nullptr ? "" : text;
}

struct parserDeleter {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
// Freeing a node frees its whole subtree, so owning the document node is enough.
struct nodeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};

// Walks the parsed tree and appends finished lines to out_. block() picks the layout by node type;
// containers lengthen the two prefixes and recurse through children(), while leaf blocks end in
// lines(), which does the writing. The first prefix carries what shows once, such as a bullet, and
// rest what each later line repeats, such as indentation or a gutter.
class consoleRenderer {
 public:
  explicit consoleRenderer(const ConsoleStyle& style) : style_(style) {}

  // Meant for one document per renderer, since out_ is not cleared. Surplus line feeds at the end
  // are cut down to one.
  std::string render(cmark_node* document) {
    children(document, "", "", false);
    while (out_.ends_with("\n\n")) out_.pop_back();
    return out_;
  }

 private:
  std::string styled(const char* on, const std::string& text, const char* off) const {
    return style_.color ? on + text + off : text;
  }

  // The inline content of a block as it shows on one line (hard breaks
  // aside).
  std::string inlines(cmark_node* parent) const {
    // Returns the text instead of writing it, so that headings and tables can measure it before it
    // is laid out. Nested spans recurse and their styles wrap the inner result.
    std::string s;
    for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
      switch (cmark_node_get_type(n)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE: s += literal(n); break;
        // Without colour the backticks stay, as nothing else would mark the text as code.
        case CMARK_NODE_CODE: s += style_.color ? styled(kDim, literal(n), kNotDim) : "`" + literal(n) + "`"; break;
        // A line break in the source only wraps the paragraph and becomes a space; a hard break
        // stays a line feed, which lines() later splits on.
        case CMARK_NODE_SOFTBREAK: s += ' '; break;
        case CMARK_NODE_LINEBREAK: s += '\n'; break;
        case CMARK_NODE_EMPH: s += styled(kItalic, inlines(n), kNotItalic); break;
        case CMARK_NODE_STRONG: s += styled(kBold, inlines(n), kNotBold); break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE: {
          const std::string text = inlines(n);
          const char* url = cmark_node_get_url(n);
          s += text;
          // The target follows the text in parentheses, as in "guide (guide.md)", but is not
          // repeated when the text is the target itself.
          if (url != nullptr && *url != '\0' && text != url) s += " (" + std::string(url) + ")";
          break;
        }
        default: s += inlines(n); break;  // strikethrough and other spans: their text
      }
    }
    return s;
  }

  // Each line of text behind its prefix: first for the first line, rest
  // for the others, with no blanks left at a line's end.
  void lines(std::string_view text, const std::string& first, const std::string& rest) {
    // Callers also pass an empty text to get a separator line. Inside a quote its prefix "│ " is
    // trimmed to "│", so the gutter runs on through the gap without trailing blanks.
    const std::vector<std::string> parts = base::Split(text, "\n");
    for (size_t i = 0; i < parts.size(); ++i) {
      std::string line = (i == 0 ? first : rest) + parts[i];
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out_ += line + "\n";
    }
  }

  // The blocks under parent, an empty line between them unless tight; the
  // first block's first line goes behind first, every other behind rest.
  void children(cmark_node* parent, const std::string& first, const std::string& rest, bool tight) {
    bool leading = true;
    for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
      // The separator takes rest for both prefixes, because first was used up by the leading block
      // and a bullet must not show twice.
      if (!leading && !tight) lines("", rest, rest);
      block(n, leading ? first : rest, rest);
      leading = false;
    }
  }

  void block(cmark_node* n, const std::string& first, const std::string& rest) {
    const cmark_node_type type = cmark_node_get_type(n);
    if (type == CMARK_NODE_PARAGRAPH) return lines(inlines(n), first, rest);
    if (type == CMARK_NODE_HEADING) return heading(n, first, rest);
    if (type == CMARK_NODE_LIST) return list(n, first, rest);
    // Both prefixes grow, so the gutter stands on each line, and nested quotes get one bar per
    // level.
    if (type == CMARK_NODE_BLOCK_QUOTE) return children(n, first + "│ ", rest + "│ ", false);
    if (type == CMARK_NODE_THEMATIC_BREAK) return lines(repeat("─", std::min<size_t>(style_.width, 40)), first, rest);
    if (type == CMARK_NODE_CODE_BLOCK) {
      std::string code = literal(n);
      // The literal ends with a line feed that would otherwise show as an empty last line.
      if (code.ends_with('\n')) code.pop_back();
      return lines(style_.color ? kDim + code + kNotDim : code, first + "    ", rest + "    ");
    }
    if (type == CMARK_NODE_HTML_BLOCK) {
      std::string html = literal(n);
      if (html.ends_with('\n')) html.pop_back();
      return lines(html, first, rest);
    }
    // The table type comes from an extension and is registered at run time, so it is recognised by
    // name and not by a constant. Other block types fall through to their children, which keeps
    // their content.
    if (std::string_view(cmark_node_get_type_string(n)) == "table") return table(n, first, rest);
    children(n, first, rest, false);
  }

  void heading(cmark_node* n, const std::string& first, const std::string& rest) {
    const std::string text = inlines(n);
    lines(styled(kBold, text, kNotBold), first, rest);
    const int level = cmark_node_get_heading_level(n);
    if (level > 2) return;
    // The room is never below 1, because std::clamp needs its upper bound to be no less than its
    // lower. At width 80 without a prefix, a 12-character title gets 12 marks, one of 100 gets 80,
    // and an empty one gets 1.
    const size_t room = style_.width > rest.size() ? style_.width - rest.size() : 1;
    lines(repeat(level == 1 ? "═" : "─", std::clamp<size_t>(visibleWidth(text), 1, room)), rest, rest);
  }

  void list(cmark_node* n, const std::string& first, const std::string& rest) {
    const bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(n) != 0;
    // Only the first number is taken from the source; the items then count up from it, so a list
    // starting at 3 shows 3, 4, 5.
    int number = cmark_node_get_list_start(n);
    bool leading = true;
    for (cmark_node* item = cmark_node_first_child(n); item != nullptr; item = cmark_node_next(item)) {
      if (!leading && !tight) lines("", rest, rest);
      const std::string bullet = ordered ? std::to_string(number++) + ". " : "• ";
      // Continuation lines are indented by the bullet's width on screen and not its bytes: "• "
      // needs 2 blanks though it is 4 bytes, and "10. " needs 4.
      children(item, (leading ? first : rest) + bullet, rest + std::string(visibleWidth(bullet), ' '), tight);
      leading = false;
    }
  }

  void table(cmark_node* n, const std::string& first, const std::string& rest) {
    // The cells are all rendered before any is written, since a column's width depends on its
    // widest cell in any row.
    std::vector<std::vector<std::string>> rows;
    for (cmark_node* row = cmark_node_first_child(n); row != nullptr; row = cmark_node_next(row)) {
      std::vector<std::string>& cells = rows.emplace_back();
      for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr; cell = cmark_node_next(cell)) {
        cells.push_back(inlines(cell));
      }
    }
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(n);
    const uint8_t* align = cmark_gfm_extensions_get_table_alignments(n);
    std::vector<size_t> widths(columns, 0);
    for (auto& cells : rows) {
      // Gives each row exactly the table's number of columns, so the indexing by column below
      // stays in range.
      cells.resize(columns);
      for (size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], visibleWidth(cells[c]));
    }
    for (size_t r = 0; r < rows.size(); ++r) {
      std::string line;
      for (size_t c = 0; c < columns; ++c) {
        const std::string& text = rows[r][c];
        // Cannot go below zero, as widths[c] is the largest width in that column.
        const size_t pad = widths[c] - visibleWidth(text);
        // Right alignment puts the padding in front and centring half of it, rounded down: 5
        // blanks become 2 before and 3 after. Other columns are padded behind.
        const size_t before = align != nullptr && align[c] == 'r' ? pad : align != nullptr && align[c] == 'c' ? pad / 2 : 0;
        if (c > 0) line += "  ";
        line += std::string(before, ' ') + (r == 0 ? styled(kBold, text, kNotBold) : text);
        line += std::string(pad - before, ' ');
      }
      lines(line, r == 0 ? first : rest, rest);
      // The header is the first row, so the rule goes right under it, with the same two-blank gaps
      // as the cells.
      if (r == 0) {
        std::string rule;
        for (size_t c = 0; c < columns; ++c) rule += (c > 0 ? "  " : "") + repeat("─", widths[c]);
        lines(rule, rest, rest);
      }
    }
  }

  // Held by reference, so the style must outlive the renderer.
  const ConsoleStyle& style_;
  std::string out_;
};

}  // namespace

std::string ConsoleMarkdown(std::string_view markdown, const ConsoleStyle& style) {
  // Must come first: the lookup below finds the table extension only once it is registered. If it
  // is not found, parsing goes on and tables are read as ordinary text.
  cmark_gfm_core_extensions_ensure_registered();
  const std::unique_ptr<cmark_parser, parserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
  if (cmark_syntax_extension* tables = cmark_find_syntax_extension("table")) {
    cmark_parser_attach_syntax_extension(parser.get(), tables);
  }
  cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
  // Rendering copies what it needs into a string of its own, so the tree and the parser can be
  // freed on return.
  const std::unique_ptr<cmark_node, nodeDeleter> document(cmark_parser_finish(parser.get()));
  return consoleRenderer(style).render(document.get());
}

}  // namespace render
