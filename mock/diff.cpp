#include "mock/diff.h"

#include <algorithm>
#include <cstdint>

namespace mock {

namespace {

// Lines keep their line feed, so a last line without one differs from the
// same text with one.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    const size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

enum class Op { Equal, Delete, Insert };

struct Step {
  Op op;
  size_t a, b;  // indexes into the older and newer lines
};

// The longest common subsequence of the lines between the common head and
// tail; beyond kMaxCells of work the middle is shown as replaced whole,
// which is still a correct (if longer) difference.
std::vector<Step> script(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  constexpr size_t kMaxCells = size_t{4} << 20;
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const size_t n = a.size() - head - tail, m = b.size() - head - tail;

  std::vector<Step> steps;
  for (size_t i = 0; i < head; ++i) steps.push_back({Op::Equal, i, i});
  if ((n + 1) * (m + 1) <= kMaxCells) {
    // lcs[i][j]: common lines of a[head+i..] and b[head+j..].
    std::vector<uint32_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return lcs[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;) {
      for (size_t j = m; j-- > 0;) {
        at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        steps.push_back({Op::Equal, head + i++, head + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        steps.push_back({Op::Delete, head + i++, 0});
      } else {
        steps.push_back({Op::Insert, 0, head + j++});
      }
    }
  } else {
    for (size_t i = 0; i < n; ++i) steps.push_back({Op::Delete, head + i, 0});
    for (size_t j = 0; j < m; ++j) steps.push_back({Op::Insert, 0, head + j});
  }
  for (size_t k = 0; k < tail; ++k) steps.push_back({Op::Equal, head + n + k, head + m + k});
  return steps;
}

std::string_view withoutNewline(std::string_view line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

void appendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out.append(withoutNewline(line));
  out += '\n';
  if (line.empty() || line.back() != '\n') out += "\\ No newline at end of file\n";
}

// "-start,count" in the unified form: the count is left out when it is 1,
// and an empty range names the line before it.
std::string range(size_t first, size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

std::string unified(const std::vector<Step>& steps, const std::vector<std::string_view>& a,
                    const std::vector<std::string_view>& b, std::string_view fromLabel, std::string_view toLabel) {
  constexpr size_t kContext = 3;
  std::string out;
  size_t k = 0;
  while (k < steps.size()) {
    while (k < steps.size() && steps[k].op == Op::Equal) ++k;
    if (k == steps.size()) break;
    // A hunk: context before the first change, then changes and the equal
    // runs between them up to twice the context, then context after.
    const size_t start = k >= kContext ? k - kContext : 0;
    size_t end = k;
    while (end < steps.size()) {
      size_t equal = 0;
      while (end + equal < steps.size() && steps[end + equal].op == Op::Equal) ++equal;
      if (end + equal == steps.size() || equal > 2 * kContext) {
        end += std::min(equal, kContext);
        break;
      }
      end += equal;
      while (end < steps.size() && steps[end].op != Op::Equal) ++end;
    }
    size_t aFirst = a.size(), bFirst = b.size(), aCount = 0, bCount = 0;
    // The position of an empty side: where the hunk starts in that text.
    size_t aPos = 0, bPos = 0;
    for (size_t s = 0; s < start; ++s) {
      if (steps[s].op != Op::Insert) aPos = steps[s].a + 1;
      if (steps[s].op != Op::Delete) bPos = steps[s].b + 1;
    }
    for (size_t s = start; s < end; ++s) {
      if (steps[s].op != Op::Insert) {
        aFirst = std::min(aFirst, steps[s].a);
        ++aCount;
      }
      if (steps[s].op != Op::Delete) {
        bFirst = std::min(bFirst, steps[s].b);
        ++bCount;
      }
    }
    if (out.empty()) out = "--- " + std::string(fromLabel) + "\n+++ " + std::string(toLabel) + "\n";
    out += "@@ -" + range(aCount ? aFirst : aPos, aCount) + " +" + range(bCount ? bFirst : bPos, bCount) + " @@\n";
    for (size_t s = start; s < end; ++s) {
      switch (steps[s].op) {
        case Op::Equal:
          appendLine(out, ' ', a[steps[s].a]);
          break;
        case Op::Delete:
          appendLine(out, '-', a[steps[s].a]);
          break;
        case Op::Insert:
          appendLine(out, '+', b[steps[s].b]);
          break;
      }
    }
    k = end;
  }
  return out;
}

}  // namespace

TextDiff DiffTexts(std::string_view before, std::string_view after, std::string_view fromLabel,
                   std::string_view toLabel) {
  const std::vector<std::string_view> a = splitLines(before), b = splitLines(after);
  const std::vector<Step> steps = script(a, b);
  TextDiff diff;
  diff.unified = unified(steps, a, b, fromLabel, toLabel);
  for (const Step& s : steps) {
    switch (s.op) {
      case Op::Equal:
        diff.lines.push_back({"equal", std::string(withoutNewline(a[s.a])), int64_t(s.a + 1), int64_t(s.b + 1)});
        break;
      case Op::Delete:
        diff.lines.push_back({"delete", std::string(withoutNewline(a[s.a])), int64_t(s.a + 1), 0});
        break;
      case Op::Insert:
        diff.lines.push_back({"insert", std::string(withoutNewline(b[s.b])), 0, int64_t(s.b + 1)});
        break;
    }
  }
  return diff;
}

}  // namespace mock
