#include "cli/output/aligner.h"

#include <vector>

#include "base/text.h"

namespace output {
namespace {

constexpr size_t kPadding = 2;
// How much aligned output is held before it is written.
constexpr size_t kPiece = 64 * 1024;

struct Cell {
  std::string_view text;
  size_t width;
};

using Line = std::vector<Cell>;  // the last cell is the unaligned remainder

class formatter {
 public:
  formatter(base::Writer& w, std::vector<Line> lines, bool finalNewline)
      : w_(w), lines_(std::move(lines)), finalNewline_(finalNewline) {}

  base::Error run() {
    widths_.clear();
    format(0, lines_.size());
    if (!err_ && !out_.empty()) err_ = w_.Write(out_);
    return err_;
  }

 private:
  // Lays out lines [begin, end), whose columns before widths_.size() are
  // already sized, the way a tab-stop writer does: a column block is a run
  // of consecutive lines that have a cell in that column.
  void format(size_t begin, size_t end) {
    const size_t column = widths_.size();
    for (size_t i = begin; i < end; ++i) {
      if (column >= lines_[i].size() - 1) continue;
      // Lines [begin, i) have no cell in this column: write them.
      write(begin, i);
      size_t width = 0;
      size_t j = i;
      for (; j < end && column < lines_[j].size() - 1; ++j) {
        const size_t cell = lines_[j][column].width;
        if (cell <= kMaxColumnWidth) width = std::max(width, cell + kPadding);
      }
      widths_.push_back(width);
      format(i, j);
      widths_.pop_back();
      begin = j;
      i = j - 1;
      if (j == end) return;
    }
    write(begin, end);
  }

  void write(size_t begin, size_t end) {
    for (size_t i = begin; i < end && !err_; ++i) {
      const Line& line = lines_[i];
      const size_t start = out_.size();
      for (size_t c = 0; c + 1 < line.size(); ++c) {
        out_.append(line[c].text);
        if (c >= widths_.size()) continue;
        // A cell too wide to count for its column is followed by the
        // padding alone.
        out_.append(line[c].width <= kMaxColumnWidth ? widths_[c] - line[c].width : kPadding, ' ');
      }
      out_.append(line.back().text);
      while (out_.size() > start && out_.back() == ' ') out_.pop_back();
      if (i + 1 < lines_.size() || finalNewline_) out_ += '\n';
      if (out_.size() >= kPiece) {
        err_ = w_.Write(out_);
        out_.clear();
      }
    }
  }

  base::Writer& w_;
  std::vector<Line> lines_;
  bool finalNewline_;
  std::vector<size_t> widths_;
  std::string out_;
  base::Error err_;
};

}  // namespace

base::Error Align(base::Writer& w, std::string_view text) {
  std::vector<Line> lines;
  bool trailingNewline = !text.empty() && text.back() == '\n';
  if (trailingNewline) text.remove_suffix(1);
  if (text.empty() && !trailingNewline) return {};
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string_view raw = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    Line line;
    size_t cellStart = 0;
    while (true) {
      const size_t tab = raw.find('\t', cellStart);
      if (tab == std::string_view::npos) {
        const std::string_view cell = raw.substr(cellStart);
        line.push_back({cell, base::CodePoints(cell)});
        break;
      }
      const std::string_view cell = raw.substr(cellStart, tab - cellStart);
      line.push_back({cell, base::CodePoints(cell)});
      cellStart = tab + 1;
    }
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return formatter(w, std::move(lines), trailingNewline).run();
}

}  // namespace output
