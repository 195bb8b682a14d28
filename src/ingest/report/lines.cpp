#include "ingest/report/lines.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace report {

namespace {
constexpr size_t kInitialBuffer = 64 * 1024;
}

lineReader::lineReader(base::Reader& in, size_t maxLine)
    : in_(in), maxLine_(maxLine), buf_(std::min(kInitialBuffer, maxLine + 1)) {}

base::Error lineReader::tooLong() const {
  return base::New("line " + std::to_string(number_ + 1) + " is longer than " + std::to_string(maxLine_) + " bytes");
}

// Makes room after the buffered bytes and reads once more.
base::Error lineReader::fill() {
  if (start_ > 0) {
    std::memmove(buf_.data(), buf_.data() + start_, end_ - start_);
    end_ -= start_;
    base_ += start_;
    start_ = 0;
  }
  if (end_ == buf_.size()) {
    // The buffer holds one unfinished line; room for the line feed too.
    if (buf_.size() > maxLine_) return tooLong();
    buf_.resize(std::min(buf_.size() * 2, maxLine_ + 1));
  }
  base::Result<size_t> n = in_.Read(buf_.data() + end_, buf_.size() - end_);
  if (!n.ok()) return n.error();
  if (*n == 0) eof_ = true;
  end_ += *n;
  return base::Error();
}

base::Result<bool> lineReader::Next(std::string_view* line) {
  size_t scanned = start_;
  while (true) {
    const void* nl = std::memchr(buf_.data() + scanned, '\n', end_ - scanned);
    size_t stop;
    if (nl != nullptr) {
      stop = static_cast<const char*>(nl) - buf_.data();
    } else if (eof_) {
      if (start_ == end_) return false;
      stop = end_;
    } else {
      const size_t offset = end_ - start_;  // bytes already searched
      if (base::Error err = fill()) return err;
      scanned = start_ + offset;
      continue;
    }
    std::string_view text(buf_.data() + start_, stop - start_);
    if (text.size() > maxLine_) return tooLong();
    lineStart_ = base_ + start_;
    start_ = std::min(stop + 1, end_);
    // Editors on some systems start a file with a byte order mark; it is not
    // part of the first line.
    if (number_ == 0 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    ++number_;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    *line = text;
    return true;
  }
}

}  // namespace report
