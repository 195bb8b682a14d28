#include "cli/render/table.h"

#include "base/text.h"
#include "cli/output/aligner.h"

namespace render {

namespace {

// The length of the run of printable ASCII at i: nearly all of any cell,
// and copied at once.
size_t printableRun(std::string_view s, size_t i) {
  size_t n = 0;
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
      const char32_t r = base::DecodeRune(s, i, &n);
      if (base::IsSpace(r)) {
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

base::Error table(base::Writer& w, output::Format f, std::string_view empty, const std::vector<std::string>& headers,
                  const std::vector<Row>& rows) {
  if (f == output::Format::md) return w.Write(markdownTable(empty, headers, rows));
  if (rows.empty()) return w.Write(std::string(empty) + "\n");
  std::string text;
  for (size_t i = 0; i < headers.size(); ++i) {
    if (i > 0) text += '\t';
    text += base::ToUpper(headers[i]);
  }
  text += '\n';
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += '\t';
      text += oneLine(row[i]);
    }
    text += '\n';
  }
  return output::Align(w, text);
}

}  // namespace render
