/*
 * Lays out rows of text cells as a Markdown table or as aligned columns. For Markdown, table hands
 * over to markdownTable, which escapes each row cell with mdCell. Otherwise tableCells puts every
 * cell on one line and, if the writer reports a terminal width, uses fittedWidths and cutToWidth
 * to shorten the free-text columns; the result goes to output::Align as tab-separated lines.
 * Widths are counted in code points, not bytes.
 */
#include "cli/render/table.h"

#include <algorithm>

#include "base/text.h"
#include "cli/output/aligner.h"

namespace render {

namespace {

// The length of the run of printable ASCII at i: nearly all of any cell,
// and copied at once.
size_t printableRun(std::string_view s, size_t i) {
  size_t n = 0;
  // A blank ends the run, so that oneLine sees it. DEL (0x7f) passes here and is escaped later by
  // AppendEscapedControls.
  while (i + n < s.size() && static_cast<unsigned char>(s[i + n]) > ' ' && static_cast<unsigned char>(s[i + n]) < 0x80) {
    ++n;
  }
  return n;
}

}  // namespace

std::string oneLine(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool pendingSpace = false;
  for (size_t i = 0, n; i < s.size(); i += n) {
    n = printableRun(s, i);
    if (n == 0) {
      // DecodeRune sets n to the bytes it read, and the loop steps by n even after continue.
      const char32_t r = base::DecodeRune(s, i, &n);
      if (base::IsSpace(r)) {
        // White space is only remembered here and written before the next visible text, so none
        // appears at either end: "  a\t b " gives "a b".
        pendingSpace = !out.empty();
        continue;
      }
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    base::AppendEscapedControls(out, s.substr(i, n));
  }
  return out;
}

std::string mdCell(std::string_view s) {
  std::string out;
  for (char c : oneLine(s)) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string orDash(const std::string& s) { return s.empty() ? "-" : s; }

std::string datePart(const std::string& timestamp) {
  constexpr std::string_view midnight = "T00:00:00Z";
  // Only this exact ending is removed; midnight written with fractions or as "+00:00" stays.
  if (timestamp.size() > 9 && timestamp.ends_with(midnight)) return timestamp.substr(0, timestamp.size() - midnight.size());
  return timestamp;
}

std::string flags(std::initializer_list<std::pair<std::string_view, bool>> switches) {
  std::string out;
  for (const auto& [name, on] : switches) {
    if (!on) continue;
    if (!out.empty()) out += ',';
    out.append(name);
  }
  return out;
}

std::string markdownTable(std::string_view empty, const std::vector<std::string>& headers,
                          const std::vector<Row>& rows) {
  if (rows.empty()) return "_" + std::string(empty) + "_\n";
  // Headers are written as given, without mdCell, so a header must not contain "|".
  std::string out = "| " + base::Join(headers, " | ") + " |\n|";
  for (size_t i = 0; i < headers.size(); ++i) out += " --- |";
  out += '\n';
  for (const Row& row : rows) {
    out += "| ";
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += " | ";
      out += mdCell(row[i]);
    }
    out += " |\n";
  }
  return out;
}

std::vector<size_t> fittedWidths(std::vector<size_t> widths, const std::vector<bool>& free, size_t columns,
                                 const std::vector<size_t>& minimums) {
  // Two blanks separate neighbouring columns. The check for no columns keeps the unsigned
  // subtraction from wrapping round.
  size_t total = widths.empty() ? 0 : 2 * (widths.size() - 1);
  for (const size_t w : widths) total += w;
  // Each turn takes one character from the widest free column, the leftmost on a tie. Widths 5,
  // 34, 10 and 11 with gaps make 66; for 50 columns the 34 goes down to 18. The vectors free and
  // minimums must be as long as widths.
  while (total > columns) {
    // The value widths.size() stands for "none found yet".
    size_t widest = widths.size();
    for (size_t i = 0; i < widths.size(); ++i) {
      if (free[i] && widths[i] > minimums[i] && (widest == widths.size() || widths[i] > widths[widest])) widest = i;
    }
    if (widest == widths.size()) break;  // nothing left to shrink: the rows wrap
    --widths[widest];
    --total;
  }
  return widths;
}

std::string cutToWidth(std::string_view text, size_t width) {
  if (base::CodePoints(text) <= width) return std::string(text);
  std::string out;
  size_t kept = 0;
  // The condition kept + 1 < width leaves the last place for "…". Whole code points are copied, so
  // no UTF-8 sequence is split.
  for (size_t i = 0, n; i < text.size() && kept + 1 < width; i += n, ++kept) {
    (void)base::DecodeRune(text, i, &n);
    out.append(text.substr(i, n));
  }
  return out + "…";
}

namespace {

// The columns whose values are free text, by header: the ones a table cuts
// to fit a terminal.
bool freeText(std::string_view header) {
  // Compared with the headers as the caller wrote them, before they are upper-cased. A header
  // renamed or spelled differently makes its column fixed.
  for (const std::string_view name : {"Title", "Name", "Test identifier", "Capability", "Component", "Test case"}) {
    if (header == name) return true;
  }
  return false;
}

// The cells of the table format, each on one line, cut to fit the
// terminal when the writer is one.
std::vector<Row> tableCells(const base::Writer& w, const std::vector<std::string>& headers,
                            const std::vector<Row>& rows) {
  std::vector<Row> cells;
  cells.reserve(rows.size() + 1);
  Row& head = cells.emplace_back();
  for (const std::string& h : headers) head.push_back(base::ToUpper(h));
  for (const Row& row : rows) {
    Row& line = cells.emplace_back();
    for (const std::string& cell : row) line.push_back(oneLine(cell));
  }
  // The cast succeeds only for a writer that also implements TerminalWidth; for others the cells
  // are returned uncut.
  const auto* terminal = dynamic_cast<const TerminalWidth*>(&w);
  if (terminal == nullptr) return cells;

  std::vector<size_t> widths(headers.size(), 0), minimums(headers.size(), 0);
  std::vector<bool> free(headers.size());
  for (size_t i = 0; i < headers.size(); ++i) {
    free[i] = freeText(headers[i]);
    minimums[i] = std::max<size_t>(4, base::CodePoints(headers[i]));
  }
  for (const Row& line : cells) {
    for (size_t i = 0; i < line.size() && i < widths.size(); ++i) {
      // The cap keeps one very long cell from counting for more than kMaxColumnWidth when the
      // columns are fitted.
      widths[i] = std::max(widths[i], std::min(base::CodePoints(line[i]), output::kMaxColumnWidth));
    }
  }
  const std::vector<size_t> fitted = fittedWidths(widths, free, terminal->Columns(), minimums);
  for (Row& line : cells) {
    for (size_t i = 0; i < line.size() && i < fitted.size(); ++i) {
      // Only columns that had to shrink are cut; a cell over the cap in another column stays
      // whole.
      if (fitted[i] < widths[i]) line[i] = cutToWidth(line[i], fitted[i]);
    }
  }
  return cells;
}

}  // namespace

base::Error table(base::Writer& w, output::Format f, std::string_view empty, const std::vector<std::string>& headers,
                  const std::vector<Row>& rows) {
  // Markdown comes first because markdownTable has its own form for no rows, "_No items._" instead
  // of "No items.".
  if (f == output::Format::md) return w.Write(markdownTable(empty, headers, rows));
  if (rows.empty()) return w.Write(std::string(empty) + "\n");
  std::string text;
  for (const Row& line : tableCells(w, headers, rows)) {
    for (size_t i = 0; i < line.size(); ++i) {
      // A tab can separate the cells because oneLine has already turned tabs and newlines within
      // row values into blanks.
      if (i > 0) text += '\t';
      text += line[i];
    }
    text += '\n';
  }
  return output::Align(w, text);
}

}  // namespace render
