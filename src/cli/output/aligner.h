// Aligned text columns. Cells end at a tab; the text after a line's last
// tab is its last cell and is never widened. Every other cell is widened
// with spaces to the widest cell of its column plus two, widths counted in
// code points. As in the classic tab-stop layout, a column spans the run
// of consecutive lines that have it. Lines never end in blanks.
//
// A cell wider than kMaxColumnWidth does not widen its column: it is
// written whole, followed by the two blanks, and the line's next cell
// follows it there. So one long title cannot pad every other line to its
// width.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/io.h"

namespace output {

inline constexpr size_t kMaxColumnWidth = 256;

// Aligns text made of lines with tab-separated cells and writes it to w in
// pieces as the lines are laid out: besides the text, memory holds one
// piece of output, never the whole aligned table.
base::Error Align(base::Writer& w, std::string_view text);

}  // namespace output
