// Line-by-line reading of a report stream with a bounded buffer, so that a
// stream without line feeds cannot make the parser hold more than one
// maximal line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/io.h"
#include "base/result.h"

namespace report {

inline constexpr size_t kMaxLine = 16 * 1024 * 1024;

class lineReader {
 public:
  explicit lineReader(base::Reader& in, size_t maxLine = kMaxLine);

  // The next line without its line feed and a carriage return before it (and
  // without a byte order mark at the start of the input); the view stays
  // valid until the next call. Returns false at the end of the
  // input; an error for a read failure or a line longer than the limit.
  base::Result<bool> Next(std::string_view* line);

  // Where the line that Next gave last begins in the input, in bytes.
  uint64_t LineStart() const { return lineStart_; }

 private:
  base::Reader& in_;
  size_t maxLine_;
  std::vector<char> buf_;
  size_t start_ = 0;  // first unread byte
  size_t end_ = 0;    // end of the buffered bytes
  size_t number_ = 0;
  uint64_t base_ = 0;  // where buf_ begins in the input
  uint64_t lineStart_ = 0;
  bool eof_ = false;

  base::Error fill();
  base::Error tooLong() const;
};

}  // namespace report
