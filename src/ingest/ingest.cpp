#include "ingest/ingest.h"

#include <algorithm>

#include "base/text.h"
#include "ingest/gotest/gotest.h"
#include "ingest/junit/junit.h"

namespace ingest {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

base::Result<report::Report> parseAs(std::string_view format, std::string input, bool qualify) {
  if (format == report::kJUnit) return junit::ParseDocument(std::move(input), qualify);
  base::StringReader reader(std::move(input));
  if (format == report::kGoJSON) return gotest::ParseJSON(reader, qualify);
  return gotest::ParseText(reader, qualify);
}

}  // namespace

std::string_view Detect(std::string_view input) {
  if (input.starts_with(kByteOrderMark)) input.remove_prefix(kByteOrderMark.size());
  const size_t first = input.find_first_not_of(" \t\r\n");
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
  base::Result<std::string> input = base::ReadAll(in);
  if (!input.ok()) return input.error();
  Parsed out;
  out.Format = format.empty() || format == report::kAuto ? Detect(*input) : format;
  base::Result<report::Report> parsed = parseAs(out.Format, std::move(*input), style != report::kStyleName);
  if (!parsed.ok()) return base::Wrap(parsed.error(), "parse " + out.Format + ": " + parsed.error().Message());
  out.Report = std::move(*parsed);
  for (report::Result& r : out.Report.Results) capOutput(r.Output);
  return out;
}

}  // namespace ingest
