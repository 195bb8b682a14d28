// The list layout of every list command, and the cell helpers renderers
// share.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/io.h"
#include "cli/output/format.h"

namespace render {

using Row = std::vector<std::string>;

// The text with every run of white space made one space, trimmed, and
// other control characters escaped (base::EscapeControls).
std::string oneLine(std::string_view s);
// oneLine, with "|" escaped for a Markdown table cell.
std::string mdCell(std::string_view s);
// The text, or "-" when it is empty.
std::string orDash(const std::string& s);
// A date without a midnight UTC time ("2025-01-06T00:00:00Z" gives
// "2025-01-06"); other texts unchanged.
std::string datePart(const std::string& timestamp);
// The names whose switch is on, in order, joined by ",".
std::string flags(std::initializer_list<std::pair<std::string_view, bool>> switches);

// The Markdown form of a table, or "_empty_" when there are no rows.
std::string markdownTable(std::string_view empty, const std::vector<std::string>& headers,
                          const std::vector<Row>& rows);

// What a writer to a terminal tells the tables written to it: how many
// columns the terminal has. A table in the table format that is wider
// shrinks its free-text columns (titles, names, test identifiers), the
// widest first, cutting their values with "…"; identifiers, statuses and
// numbers are never cut. Tables written anywhere else are never cut.
class TerminalWidth {
 public:
  virtual ~TerminalWidth() = default;
  virtual size_t Columns() const = 0;
};

// The widths of the columns once the table fits within columns: the free
// ones (free[i]) shrunk widest first, none below its header or four
// characters. Widths that fit come back as they are.
std::vector<size_t> fittedWidths(std::vector<size_t> widths, const std::vector<bool>& free, size_t columns,
                                 const std::vector<size_t>& minimums);

// The text cut to width code points, its last one "…" when it was longer.
std::string cutToWidth(std::string_view text, size_t width);

// A table in Markdown (md) or as aligned columns with upper-case headers
// (table); with no rows only the empty text.
base::Error table(base::Writer& w, output::Format f, std::string_view empty, const std::vector<std::string>& headers,
                  const std::vector<Row>& rows);

}  // namespace render
