// Telling a report's format from its beginning, by the table of formats.
#pragma once

#include <cstddef>
#include <string_view>

namespace ingest {

// How far detection looks: the lines that begin within the first MiB, and
// an XML document's root element within it.
inline constexpr size_t kDetectWindow = 1 << 20;

// Tells the format from the bytes seen so far, which may grow between calls:
// empty while more input is needed. The first significant byte decides
// which rows of the table may claim the input; an XML document's root
// element and a first line of TAP decide between them. Plain text that no
// row claims still has test2json events looked for in its first MiB.
class FormatDetector {
 public:
  std::string_view next(std::string_view seen, bool atEnd);

 private:
  bool plainText_ = false;
  size_t blank_ = 0;     // how much of the input after the mark is known to be white space
  size_t line_ = 0;      // where the first line not yet looked at begins
  size_t searched_ = 0;  // how far the line feed ending it was looked for

  std::string_view beginning(std::string_view rest, size_t first, bool atEnd);
  std::string_view eventLines(std::string_view seen, bool atEnd);
  std::string_view unfinishedLine(std::string_view seen) const;
};

}  // namespace ingest
