#include "ingest/ingest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "ingest/detect.h"
#include "ingest/formats.h"
#include "ingest/report/attempts.h"

namespace ingest {

namespace {

// What detection read, replayed ahead of the rest of the input. A read
// error is remembered, so that it reaches the caller unchanged even when a
// parser ran into it.
class replayReader final : public base::Reader {
 public:
  explicit replayReader(base::Reader& in) : in_(in) {}

  // Reads until the bytes read tell the format, or to the end of the input.
  base::Result<std::string_view> detect() {
    std::vector<char> buf(64 * 1024);
    FormatDetector d;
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

}  // namespace

std::string_view Detect(std::string_view input) { return FormatDetector().next(input, true); }

base::Result<Parsed> Parse(base::Reader& in, std::string_view format, std::string_view style) {
  // A wrong format name is known before reading: no need to wait for input
  // that could not be used.
  const ReportFormat* chosen = format.empty() ? FindFormat(report::kAuto) : FindFormat(format);
  if (chosen == nullptr) return UnknownFormat(format);
  replayReader input(in);
  Parsed out;
  if (chosen->parse == nullptr) {
    base::Result<std::string_view> detected = input.detect();
    if (!detected.ok()) return detected.error();
    chosen = FindFormat(*detected);
  }
  out.Format = chosen->name;
  base::Result<report::Report> parsed = chosen->parse(input, style != report::kStyleName);
  if (!parsed.ok()) {
    if (input.readError()) return input.readError();
    return base::Wrap(parsed.error(), "parse " + out.Format + ": " + parsed.error().Message());
  }
  out.Report = std::move(*parsed);
  for (report::Result& r : out.Report.Results) report::KeepTail(r.Output, kMaxOutput);
  return out;
}

}  // namespace ingest
