#include "ingest/detect.h"

#include <algorithm>
#include <string>

#include "ingest/formats.h"
#include "ingest/gotest/gotest.h"
#include "ingest/report/lines.h"
#include "ingest/xml/xml_reader.h"

namespace ingest {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSpace = " \t\r\n";
// Enough of a first line to tell TAP: "TAP version 14", "1..12", "not ok 3".
constexpr size_t kTAPLookahead = 64;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first row of that beginning whose roots hold root, or else the one
// that takes the rest of that beginning.
std::string_view rowOf(Beginning b, std::string_view root = {}) {
  const ReportFormat* fallback = nullptr;
  for (const ReportFormat& f : Formats()) {
    if (f.beginning != b) continue;
    if (b != Beginning::xmlRoot || (!root.empty() && std::find(f.roots.begin(), f.roots.end(), root) != f.roots.end())) {
      return f.name;
    }
    if (f.fallback && fallback == nullptr) fallback = &f;
  }
  return fallback != nullptr ? fallback->name : std::string_view();
}

std::string_view rowWithEventLines() {
  for (const ReportFormat& f : Formats()) {
    if (f.eventLines) return f.name;
  }
  return {};
}

enum class scan : uint8_t { found, more, none };

// The name of the root element of the XML text, past the declaration,
// comments, processing instructions and a document type.
scan rootElement(std::string_view text, bool atEnd, std::string_view* name) {
  size_t i = 0;
  while (true) {
    i = text.find_first_not_of(kSpace, i);
    if (i == std::string_view::npos) return atEnd ? scan::none : scan::more;
    if (text[i] != '<') return scan::none;
    const std::string_view at = text.substr(i);
    if (at.size() < 9 && !atEnd && std::string_view("<!DOCTYPE").starts_with(at)) return scan::more;
    size_t end;
    if (at.starts_with("<?")) {
      end = text.find("?>", i + 2);
      if (end != std::string_view::npos) end += 2;
    } else if (at.starts_with("<!--")) {
      end = text.find("-->", i + 4);
      if (end != std::string_view::npos) end += 3;
    } else if (at.starts_with("<!")) {
      // A document type, with an internal subset in brackets.
      int depth = 0;
      end = std::string_view::npos;
      for (size_t j = i + 2; j < text.size(); ++j) {
        if (text[j] == '[') ++depth;
        if (text[j] == ']') --depth;
        if (text[j] == '>' && depth <= 0) {
          end = j + 1;
          break;
        }
      }
    } else {
      const size_t stop = text.find_first_of(" \t\r\n/>", i + 1);
      if (stop == std::string_view::npos) return atEnd ? scan::none : scan::more;
      *name = text.substr(i + 1, stop - i - 1);
      return scan::found;
    }
    if (end == std::string_view::npos) return atEnd ? scan::none : scan::more;
    i = end;
  }
}

// Whether a first line is TAP's: the version line, a plan, or a test line.
bool isTAPBeginning(std::string_view line) {
  if (line.starts_with("TAP version ")) return true;
  if (line.starts_with("1..")) return line.size() > 3 && isDigit(line[3]);
  if (line.starts_with("not ok")) line.remove_prefix(6);
  else if (line.starts_with("ok")) line.remove_prefix(2);
  else return false;
  // "ok  \tpkg" is Go's package line: TAP's test line has a number, a
  // description or nothing after a single blank.
  return line.empty() || (line[0] == ' ' && (line.size() == 1 || isDigit(line[1]) || line[1] == '-'));
}

}  // namespace

std::string_view FormatDetector::next(std::string_view seen, bool atEnd) {
  if (!plainText_) {
    std::string_view rest = seen;
    if (!atEnd && rest.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(rest)) return {};
    if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    const size_t first = rest.find_first_not_of(kSpace, std::min(blank_, rest.size()));
    if (first == std::string_view::npos) {
      blank_ = rest.size();
      return atEnd ? rowOf(Beginning::plainText) : std::string_view();
    }
    blank_ = first;
    const std::string_view decided = beginning(rest, first, atEnd || seen.size() >= kDetectWindow);
    if (!decided.empty() || !plainText_) return decided;
  }
  return eventLines(seen, atEnd);
}

// Decides by the first significant byte, or sets plainText_; empty while
// more is needed to tell.
std::string_view FormatDetector::beginning(std::string_view rest, size_t first, bool atEnd) {
  const char c = rest[first];
  if (c == '{') return rowOf(Beginning::jsonObject);
  if (c == '<') {
    std::string_view root;
    const scan s = rootElement(rest.substr(first), atEnd, &root);
    if (s == scan::more) return {};
    return rowOf(Beginning::xmlRoot, s == scan::found ? xml::LocalName(root) : std::string_view());
  }
  if (c == '[') {
    const size_t next = rest.find_first_not_of(kSpace, first + 1);
    if (next == std::string_view::npos && !atEnd) return {};
    if (next != std::string_view::npos && (rest[next] == '{' || rest[next] == ']')) return rowOf(Beginning::jsonArray);
  } else {
    const size_t end = rest.find('\n', first);
    if (end == std::string_view::npos && !atEnd && rest.size() - first < kTAPLookahead) return {};
    std::string_view line = rest.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isTAPBeginning(line)) return rowOf(Beginning::tapLine);
  }
  plainText_ = true;
  return {};
}

// Plain text: a test2json event on a line of its own within the window
// still makes it go-json, because `go test -json` writes a package that
// does not compile as text ahead of the events.
std::string_view FormatDetector::eventLines(std::string_view seen, bool atEnd) {
  while (line_ < kDetectWindow && line_ < seen.size()) {
    const size_t end = seen.find('\n', std::max(line_, searched_));
    if (end == std::string_view::npos && !atEnd) {
      searched_ = seen.size();
      return unfinishedLine(seen);
    }
    if (gotest::IsEvent(seen.substr(line_, end - line_))) return rowWithEventLines();
    if (end == std::string_view::npos) break;
    line_ = end + 1;
  }
  if (atEnd || line_ >= kDetectWindow) return rowOf(Beginning::plainText);
  return {};
}

// A line that has not ended yet needs the rest of it only when it may be
// an event; nothing after it begins within the window once the window is
// full. A line too long for the parsers is no event.
std::string_view FormatDetector::unfinishedLine(std::string_view seen) const {
  const std::string_view line = seen.substr(line_);
  if (line.size() > report::kMaxLine) return rowOf(Beginning::plainText);
  const size_t first = line.find_first_not_of(kSpace);
  if (first != std::string_view::npos && line[first] != '{' && seen.size() >= kDetectWindow) {
    return rowOf(Beginning::plainText);
  }
  return {};
}

}  // namespace ingest
