// Aligned text columns. Cells end at a tab; the text after a line's last
// tab is its last cell and is never widened. Every other cell is widened
// with spaces to the widest cell of its column plus two, widths counted in
// code points. As in the classic tab-stop layout, a column spans the run
// of consecutive lines that have it. Lines never end in blanks.
#pragma once

#include <string>
#include <string_view>

namespace output {

// Aligns text made of lines with tab-separated cells.
std::string Align(std::string_view text);

}  // namespace output
