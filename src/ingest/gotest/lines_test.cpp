/*
 * Checks how lineReader cuts a byte stream into lines, whatever the sizes of the reads that
 * deliver it. trickleReader hands out a fixed text in small steps and can end in an error;
 * readLines drains a lineReader and gives back the lines together with the error that stopped it.
 * Running the same text with several steps moves the read boundaries into line ends and the byte
 * order mark.
 */
#include "ingest/gotest/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace gotest {
namespace {

// Hands out its text a few bytes at a time, then fails if asked to.
class trickleReader final : public base::Reader {
 public:
  // `step` must be above zero: a step of 0 makes Read return 0, which means the end of the input.
  trickleReader(std::string text, size_t step, bool fail = false) : text_(std::move(text)), step_(step), fail_(fail) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    const size_t n = std::min({size, step_, text_.size() - pos_});
    // The error comes only after all the text is handed out; without `fail_` the same zero count
    // signals the end.
    if (n == 0 && fail_) return base::New("disk on fire");
    std::memcpy(buf, text_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string text_;
  size_t step_;
  size_t pos_ = 0;
  bool fail_;
};

// Lines read before an error are still returned. `err` is written only on failure, so it keeps its
// earlier value after a clean end.
std::vector<std::string> readLines(lineReader& lines, base::Error* err) {
  std::vector<std::string> out;
  std::string_view line;
  while (true) {
    base::Result<bool> more = lines.Next(&line);
    if (!more.ok()) {
      *err = more.error();
      return out;
    }
    if (!*more) return out;
    out.emplace_back(line);
  }
}

// One carriage return is dropped per line end, so "two\r\r\n" leaves "two\r", and the byte order
// mark goes only at the start of the input. An empty line is kept, and the last line needs no line
// feed.
TEST(LineReader, SplitsAtLineFeedsAndDropsCarriageReturnsAndTheByteOrderMark) {
  const std::string text = "\xEF\xBB\xBFone\r\n\ntwo\r\r\n\xEF\xBB\xBFthree";
  for (size_t step : {size_t{1}, size_t{3}, size_t{1 << 20}}) {
    trickleReader in(text, step);
    lineReader lines(in, 16);
    base::Error err;
    EXPECT_EQ(readLines(lines, &err), (std::vector<std::string>{"one", "", "two\r", "\xEF\xBB\xBFthree"})) << step;
    EXPECT_FALSE(err) << err.Message();
  }
}

// The limit of 8 does not count the line feed: eight bytes pass, nine fail, whether a line feed or
// the end of the input follows.
TEST(LineReader, AcceptsLinesUpToTheLimitAndFailsOnLongerOnes) {
  for (size_t step : {size_t{1}, size_t{7}, size_t{100}}) {
    trickleReader fits("12345678\n12345678", step);
    lineReader ok(fits, 8);
    base::Error err;
    EXPECT_EQ(readLines(ok, &err).size(), 2u);
    EXPECT_FALSE(err);

    trickleReader tooLong("1234\n123456789\nrest", step);
    lineReader bad(tooLong, 8);
    EXPECT_EQ(readLines(bad, &err), std::vector<std::string>{"1234"});
    EXPECT_EQ(err.Message(), "line 2 is longer than 8 bytes");

    trickleReader lastTooLong("1234\n123456789", step);
    lineReader last(lastTooLong, 8);
    EXPECT_EQ(readLines(last, &err), std::vector<std::string>{"1234"});
    EXPECT_EQ(err.Message(), "line 2 is longer than 8 bytes");
  }
}

// "b" is not returned: its line was still open when the read failed.
TEST(LineReader, ReturnsTheReadError) {
  trickleReader in("a\nb", 1, true);
  lineReader lines(in);
  base::Error err;
  EXPECT_EQ(readLines(lines, &err), std::vector<std::string>{"a"});
  EXPECT_EQ(err.Message(), "disk on fire");
}

}  // namespace
}  // namespace gotest
