/*
 * Maps output formats to their words and back, the parser accepting more spellings than the namer
 * returns.
 */
#include "cli/output/format.h"

#include "base/text.h"

namespace output {

std::string_view Name(Format f) {
  switch (f) {
    case Format::md: return "md";
    case Format::json: return "json";
    default: return "table";
  }
}

base::Result<Format> ParseFormat(std::string_view word) {
  const std::string w = base::ToLower(base::TrimSpace(word));
  if (w == "md" || w == "markdown") return Format::md;
  if (w == "json") return Format::json;
  if (w.empty() || w == "table" || w == "text") return Format::table;
  // Quotes the word as given, untrimmed and in its own case, so stray blanks show in the message.
  return base::New("unknown output format " + base::Quote(word) + " (want table, md or json)");
}

}  // namespace output
