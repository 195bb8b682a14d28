// The one entry point for test reports: tells a report's format from its
// beginning when asked to, and hands the report to the parser of that
// format (ingest/formats.h). Every parser reads its input as a stream.
#pragma once

#include <string>
#include <string_view>

#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace ingest {

// The most captured output a result keeps; the tail survives.
inline constexpr size_t kMaxOutput = 65536;

// The format of a report, by the table of formats: the first significant
// byte, then an XML document's root element or a first line of TAP. Plain
// text with a test2json event on a line that begins within the first MiB
// is go-json.
std::string_view Detect(std::string_view input);

struct Parsed {
  report::Report Report;
  std::string Format;  // the format used: the detected one when detection ran
};

// Parses the input in the named format (empty or "auto" to detect it).
// Identifiers are qualified unless style is exactly "name". A read error is
// returned unchanged, a parser's error as "parse <format>: <message>", a
// name that is no format's as UnknownFormat.
base::Result<Parsed> Parse(base::Reader& in, std::string_view format, std::string_view style);

}  // namespace ingest
