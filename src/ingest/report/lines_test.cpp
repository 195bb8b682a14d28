/*
 * Checks how lineReader splits a stream, enforces its limit and passes on read errors. The
 * splitting and limit cases are repeated with several step values, since the lines must not depend
 * on them. The helper readLines collects lines until the end or the first error, and sets err only
 * on an error.
 */
#include "ingest/report/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io_testing.h"

namespace report {
namespace {

using base::testing::TrickleReader;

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
    // The view lasts only until the next call of Next, so the line is copied.
    out.emplace_back(line);
  }
}

TEST(LineReader, SplitsAtLineFeedsAndDropsCarriageReturnsAndTheByteOrderMark) {
  const std::string text = "\xEF\xBB\xBFone\r\n\ntwo\r\r\n\xEF\xBB\xBFthree";
  for (size_t step : {size_t{1}, size_t{3}, size_t{1 << 20}}) {
    TrickleReader in(text, step);
    lineReader lines(in, 16);
    base::Error err;
    // Just one carriage return is dropped per line, and the mark only at the start of the input.
    EXPECT_EQ(readLines(lines, &err), (std::vector<std::string>{"one", "", "two\r", "\xEF\xBB\xBFthree"})) << step;
    EXPECT_FALSE(err) << err.Message();
  }
}

TEST(LineReader, AcceptsLinesUpToTheLimitAndFailsOnLongerOnes) {
  for (size_t step : {size_t{1}, size_t{7}, size_t{100}}) {
    TrickleReader fits("12345678\n12345678", step);
    lineReader ok(fits, 8);
    base::Error err;
    EXPECT_EQ(readLines(ok, &err).size(), 2u);
    EXPECT_FALSE(err);

    TrickleReader tooLong("1234\n123456789\nrest", step);
    // A limit of 8 gives a buffer of 9 bytes; nine bytes without a line feed fill it, and the next
    // fill fails instead of growing it.
    lineReader bad(tooLong, 8);
    EXPECT_EQ(readLines(bad, &err), std::vector<std::string>{"1234"});
    EXPECT_EQ(err.Message(), "line 2 is longer than 8 bytes");

    TrickleReader lastTooLong("1234\n123456789", step);
    lineReader last(lastTooLong, 8);
    EXPECT_EQ(readLines(last, &err), std::vector<std::string>{"1234"});
    EXPECT_EQ(err.Message(), "line 2 is longer than 8 bytes");
  }
}

TEST(LineReader, ReturnsTheReadError) {
  TrickleReader in("a\nb", 1, base::New("disk on fire"));
  lineReader lines(in);
  base::Error err;
  // The buffered "b" has no line feed and the end was not reached, so it is not given out as a
  // line.
  EXPECT_EQ(readLines(lines, &err), std::vector<std::string>{"a"});
  EXPECT_EQ(err.Message(), "disk on fire");
}

}  // namespace
}  // namespace report
