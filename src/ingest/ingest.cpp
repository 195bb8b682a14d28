#include "ingest/ingest.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "ingest/gotest/gotest.h"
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

// What detection read, replayed ahead of the rest of the input. A read
// error is remembered, so that it reaches the caller unchanged even when a
// parser ran into it.
class replayReader final : public base::Reader {
 public:
  explicit replayReader(base::Reader& in) : in_(in) {}

  // Reads until the first significant byte or the end of the input, and
  // tells the format from it.
  base::Result<std::string_view> detect() {
    char buf[4096];
    while (!formatKnown(seen_)) {
      base::Result<size_t> n = in_.Read(buf, sizeof buf);
      if (!n.ok()) return n.error();
      if (*n == 0) break;
      seen_.append(buf, *n);
    }
    return Detect(seen_);
  }

  base::Result<size_t> Read(char* buf, size_t size) override {
    if (replayed_ < seen_.size()) {
      const size_t n = std::min(size, seen_.size() - replayed_);
      std::memcpy(buf, seen_.data() + replayed_, n);
      replayed_ += n;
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

  // Whether the bytes read so far decide the format: a first significant
  // byte has arrived.
  static bool formatKnown(std::string_view seen) {
    if (seen.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(seen)) return false;
    if (seen.starts_with(kByteOrderMark)) seen.remove_prefix(kByteOrderMark.size());
    return seen.find_first_not_of(kSpace) != std::string_view::npos;
  }
};

// The Go formats are read as a stream, line by line; a JUnit document is
// read whole and parsed in place.
base::Result<report::Report> parseAs(std::string_view format, base::Reader& in, bool qualify) {
  if (format == report::kGoJSON) return gotest::ParseJSON(in, qualify);
  if (format == report::kGoText) return gotest::ParseText(in, qualify);
  return junit::Parse(in, qualify);
}

}  // namespace

std::string_view Detect(std::string_view input) {
  if (input.starts_with(kByteOrderMark)) input.remove_prefix(kByteOrderMark.size());
  const size_t first = input.find_first_not_of(kSpace);
  if (first != std::string_view::npos) {
    if (input[first] == '{') return report::kGoJSON;
    if (input[first] == '<') return report::kJUnit;
  }
  return report::kGoText;
}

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
