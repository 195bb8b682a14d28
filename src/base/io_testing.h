// Streams for tests of code that reads.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "base/io.h"

namespace base::testing {

// Hands out its text a few bytes per read, so what is read spans reads;
// at the end it fails with failAtEnd when one is given.
class TrickleReader final : public Reader {
 public:
  TrickleReader(std::string text, size_t step, Error failAtEnd = {})
      : text_(std::move(text)), step_(step), failAtEnd_(std::move(failAtEnd)) {}
  Result<size_t> Read(char* buf, size_t size) override {
    const size_t n = std::min({size, step_, text_.size() - pos_});
    if (n == 0 && failAtEnd_) return failAtEnd_;
    std::memcpy(buf, text_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string text_;
  size_t step_;
  size_t pos_ = 0;
  Error failAtEnd_;
};

}  // namespace base::testing
