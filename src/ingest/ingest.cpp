#include "ingest/ingest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "ingest/gotest/gotest.h"
#include "ingest/gotest/lines.h"
#include "ingest/junit/junit.h"

namespace ingest {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSpace = " \t\r\n";

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Keeps the last kMaxOutput bytes, starting on a character boundary.
void capOutput(std::string& output) {
  if (output.size() <= kMaxOutput) return;
  size_t start = output.size() - kMaxOutput;
  while (start < output.size() && isContinuationByte(output[start])) ++start;
  output.erase(0, start);
}

std::string formatList() {
  std::string list = "[";
  for (std::string_view name : report::kFormats) {
    if (list.size() > 1) list += " ";
    list += name;
  }
  return list + "]";
}

// How far detection looks: the lines that begin within the first MiB.
constexpr size_t kDetectWindow = 1 << 20;

// Tells the format from the bytes seen so far, which may grow between calls:
// empty while more input is needed. The first significant byte decides
// unless it is plain text; then a test2json event on a line of its own
// still makes the input go-json, because `go test -json` writes a package
// that does not compile as text, and with `2>&1` the compiler's messages,
// ahead of the events.
class detector {
 public:
  std::string_view next(std::string_view seen, bool atEnd) {
    if (!plainText_) {
      std::string_view rest = seen;
      if (!atEnd && rest.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(rest)) return {};
      if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
      const size_t first = rest.find_first_not_of(kSpace, std::min(blank_, rest.size()));
      if (first == std::string_view::npos) {
        blank_ = rest.size();
        return atEnd ? report::kGoText : std::string_view();
      }
      if (rest[first] == '{') return report::kGoJSON;
      if (rest[first] == '<') return report::kJUnit;
      plainText_ = true;
    }
    while (line_ < kDetectWindow && line_ < seen.size()) {
      const size_t end = seen.find('\n', std::max(line_, searched_));
      if (end == std::string_view::npos && !atEnd) {
        searched_ = seen.size();
        return unfinishedLine(seen);
      }
      if (gotest::IsEvent(seen.substr(line_, end - line_))) return report::kGoJSON;
      if (end == std::string_view::npos) break;
      line_ = end + 1;
    }
    if (atEnd || line_ >= kDetectWindow) return report::kGoText;
    return {};
  }

 private:
  bool plainText_ = false;
  size_t blank_ = 0;     // how much of the input after the mark is known to be white space
  size_t line_ = 0;      // where the first line not yet looked at begins
  size_t searched_ = 0;  // how far the line feed ending it was looked for

  // A line that has not ended yet needs the rest of it only when it may be
  // an event; nothing after it begins within the window once the window is
  // full. A line too long for the parsers is no event.
  std::string_view unfinishedLine(std::string_view seen) const {
    const std::string_view line = seen.substr(line_);
    if (line.size() > gotest::kMaxLine) return report::kGoText;
    const size_t first = line.find_first_not_of(kSpace);
    if (first != std::string_view::npos && line[first] != '{' && seen.size() >= kDetectWindow) {
      return report::kGoText;
    }
    return {};
  }
};

// What detection read, replayed ahead of the rest of the input. A read
// error is remembered, so that it reaches the caller unchanged even when a
// parser ran into it.
class replayReader final : public base::Reader {
 public:
  explicit replayReader(base::Reader& in) : in_(in) {}

  // Reads until the bytes read tell the format, or to the end of the input.
  base::Result<std::string_view> detect() {
    std::vector<char> buf(64 * 1024);
    detector d;
    while (true) {
      const std::string_view format = d.next(seen_, false);
      if (!format.empty()) return format;
      base::Result<size_t> n = in_.Read(buf.data(), buf.size());
      if (!n.ok()) return n.error();
      if (*n == 0) return d.next(seen_, true);
      seen_.append(buf.data(), *n);
    }
  }

  base::Result<size_t> Read(char* buf, size_t size) override {
    if (replayed_ < seen_.size()) {
      const size_t n = std::min(size, seen_.size() - replayed_);
      std::memcpy(buf, seen_.data() + replayed_, n);
      replayed_ += n;
      if (replayed_ == seen_.size()) std::string().swap(seen_);  // the parser holds what it still needs
      return n;
    }
    base::Result<size_t> n = in_.Read(buf, size);
    if (!n.ok()) error_ = n.error();
    return n;
  }

  const base::Error& readError() const { return error_; }

 private:
  base::Reader& in_;
  std::string seen_;
  size_t replayed_ = 0;
  base::Error error_;
};

// The Go formats are read as a stream, line by line; a JUnit document is
// read whole and parsed in place.
base::Result<report::Report> parseAs(std::string_view format, base::Reader& in, bool qualify) {
  if (format == report::kGoJSON) return gotest::ParseJSON(in, qualify);
  if (format == report::kGoText) return gotest::ParseText(in, qualify);
  return junit::Parse(in, qualify);
}

}  // namespace

std::string_view Detect(std::string_view input) { return detector().next(input, true); }

base::Result<Parsed> Parse(base::Reader& in, std::string_view format, std::string_view style) {
  // A wrong format name is known before reading: no need to wait for input
  // that could not be used.
  if (!format.empty() && std::find(report::kFormats.begin(), report::kFormats.end(), format) == report::kFormats.end()) {
    return base::New("unknown format " + base::Quote(format) + " (use " + formatList() + ")");
  }
  replayReader input(in);
  Parsed out;
  if (format.empty() || format == report::kAuto) {
    base::Result<std::string_view> detected = input.detect();
    if (!detected.ok()) return detected.error();
    out.Format = *detected;
  } else {
    out.Format = format;
  }
  base::Result<report::Report> parsed = parseAs(out.Format, input, style != report::kStyleName);
  if (!parsed.ok()) {
    if (input.readError()) return input.readError();
    return base::Wrap(parsed.error(), "parse " + out.Format + ": " + parsed.error().Message());
  }
  out.Report = std::move(*parsed);
  for (report::Result& r : out.Report.Results) capOutput(r.Output);
  return out;
}

}  // namespace ingest
