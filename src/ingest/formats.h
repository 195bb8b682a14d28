// The report formats, one row each: its name, how a report of it is
// recognised from its beginning, how its test identifiers are built, and
// its parser. Detection, the names `--format` accepts, their help and the
// message for an unknown name all read this table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace ingest {

// What a report's first significant bytes look like.
enum class Beginning : uint8_t {
  requested,   // never detected: "auto" asks for detection
  jsonObject,  // "{"
  jsonArray,   // "[" and then "{" or "]"
  xmlRoot,     // "<" and a root element named in roots
  tapLine,     // a first line "TAP version N", a plan "1..N", or a test line "ok"/"not ok"
  plainText,   // anything else
};

using Parser = base::Result<report::Report> (*)(base::Reader& in, bool qualify);

struct ReportFormat {
  std::string_view name;
  std::string_view writtenBy;  // what writes reports of the format, for help
  Beginning beginning;
  std::array<std::string_view, 2> roots;  // xmlRoot: local names of the root element
  // Takes the reports of its beginning that no other format claims: an XML
  // document of another root, so that its parser names the root it found,
  // and plain text.
  bool fallback;
  // Plain text with a test2json event on a line that begins within the
  // first MiB is this format too: with `2>&1`, compiler messages of a
  // package that does not compile come ahead of the events.
  bool eventLines;
  std::string_view qualified;  // how a test identifier is built
  std::string_view bare;       // the same with --identifier-style name
  Parser parse;                // none for "auto"
};

// Every format, "auto" first, in the order they are listed.
std::span<const ReportFormat> Formats();

// The row of that name; null when there is none.
const ReportFormat* FindFormat(std::string_view name);

// The names in table order, joined by separator, the last two by
// lastSeparator: "auto, go-json or tap".
std::string FormatNames(std::string_view separator, std::string_view lastSeparator);

// "unknown format %q (use auto, go-json, …)".
base::Error UnknownFormat(std::string_view name);

}  // namespace ingest
