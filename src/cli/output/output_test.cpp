/*
 * Checks the output layer by exact text, from the word that picks a format to the bytes that reach
 * a writer. Most tests collect output in a base::StringWriter and compare it whole, so a changed
 * blank or line feed fails them. The aligner and the JSON list writer both send long output in
 * pieces, and their long inputs check that the joined pieces equal the text built in one go.
 * Functions that return a base::Error are checked with ASSERT_FALSE or EXPECT_FALSE, since an
 * error tests true.
 */
#include <gtest/gtest.h>

#include "cli/output/aligner.h"
#include "cli/output/format.h"
#include "cli/output/json.h"
#include "cli/output/record.h"
#include "json/json.h"
#include "json/record_values.h"

namespace output {
namespace {

TEST(ParseFormat, Words) {
  const struct {
    std::string word;
    Format want;
  } cases[] = {{"", Format::table},   {"table", Format::table}, {"TEXT", Format::table},
               {" Markdown ", Format::md}, {"md", Format::md},   {"Json", Format::json}};
  for (const auto& c : cases) {
    base::Result<Format> f = ParseFormat(c.word);
    ASSERT_TRUE(f.ok()) << c.word;
    EXPECT_EQ(*f, c.want) << c.word;
  }
  // The message quotes the word as given, leading blank included, although blanks are ignored when
  // matching.
  base::Result<Format> bad = ParseFormat(" yaml");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message(), "unknown output format \" yaml\" (want table, md or json)");
}

std::string aligned(std::string_view text) {
  base::StringWriter w;
  EXPECT_FALSE(Align(w, text));
  return w.str();
}

// Widths count code points, not bytes. "FR-12" makes the first column 5 + 2 = 7 wide, and "Ärger →
// x" has 9 code points, so the second is 11 wide. The last line ends in a tab, so its final cell
// is empty and the padding before it is stripped.
TEST(Align, WidestCellPlusTwoInCodePointsAndNoTrailingBlanks) {
  EXPECT_EQ(aligned("ID\tTITLE\tFLAGS\nFR-1\tÄrger → x\tactive\nFR-12\tb\t\n"),
            "ID     TITLE      FLAGS\n"
            "FR-1   Ärger → x  active\n"
            "FR-12  b\n");
  EXPECT_EQ(aligned(""), "");
  EXPECT_EQ(aligned("no tabs\n"), "no tabs\n");
  // Text without a final line feed gets none added.
  EXPECT_EQ(aligned("a\tb\nccc\td"), "a    b\nccc  d");
}

// Each block is one line here, so "a" is padded to 1 + 2 = 3 and "ccc" to 3 + 2 = 5. A shared
// column would have given "a    b".
TEST(Align, ColumnsSpanOnlyConsecutiveLinesThatHaveThem) {
  // The short middle line ends the first column's block.
  EXPECT_EQ(aligned("a\tb\nlonger\nccc\td\n"), "a  b\nlonger\nccc  d\n");
}

TEST(Align, ACellWiderThanTheLimitDoesNotWidenItsColumn) {
  // One code point over the limit and exactly at it, to test both sides of the comparison.
  const std::string wide(kMaxColumnWidth + 1, 'w');
  const std::string widest(kMaxColumnWidth, 'x');
  EXPECT_EQ(aligned("ID\tTITLE\tPRIO\nFR-1\t" + wide + "\t1\nFR-2\tshort\t2\n"),
            "ID    TITLE  PRIO\n"
            "FR-1  " + wide + "  1\n"
            "FR-2  short  2\n");
  // A cell at the limit still sets the width; only wider ones print past it.
  EXPECT_EQ(aligned(widest + "\t1\n" + wide + "\t2\nx\t3\n"),
            widest + "  1\n" + wide + "  2\nx" + std::string(kMaxColumnWidth + 1, ' ') + "3\n");
}

// Thousands of lines are written in pieces, never more than a piece and a
// line at once, and come out as one text would.
TEST(Align, WritesLinesInPiecesAsTheyAreLaidOut) {
  // Records the largest write and their number besides the text, which a StringWriter would not
  // show.
  struct pieces : base::Writer {
    std::string text;
    size_t largest = 0, writes = 0;
    base::Error Write(std::string_view data) override {
      text.append(data);
      largest = std::max(largest, data.size());
      ++writes;
      return {};
    }
  };
  std::string input, want;
  for (int i = 0; i < 20000; ++i) {
    input += "FR-" + std::to_string(i) + "\tTitle\n";
    // The widest cell is "FR-19999" with 8 characters, so the column is 10 wide. "FR-0" gets 10 -
    // 1 - 3 = 6 blanks.
    want += "FR-" + std::to_string(i) + std::string(10 - std::to_string(i).size() - 3, ' ') + "Title\n";
  }
  pieces w;
  ASSERT_FALSE(Align(w, input));
  EXPECT_EQ(w.text, want);
  // Each line takes 16 bytes, 320000 in all. Pieces go out at 64 KiB, which makes four full ones
  // and a remainder.
  EXPECT_GT(w.writes, 3u);
  EXPECT_LT(w.largest, size_t{80 * 1024});
}

// The title shows only in Markdown, and JSON ignores both title and fields in favour of the value.
// The empty Server value prints as "-" in the two forms for people.
TEST(Record, ThreeForms) {
  const std::vector<Field> fields = {{"Client", "v1.0.1 (API level 1)"}, {"Server", ""}};
  const json::Value value = {{"client", "v1.0.1"}};
  base::StringWriter table, md, js, untitled;
  ASSERT_FALSE(Record(table, Format::table, "Version", fields, value));
  ASSERT_FALSE(Record(md, Format::md, "Version", fields, value));
  ASSERT_FALSE(Record(js, Format::json, "Version", fields, value));
  ASSERT_FALSE(Record(untitled, Format::md, "", fields, value));
  EXPECT_EQ(table.str(), "Client:  v1.0.1 (API level 1)\nServer:  -\n");
  EXPECT_EQ(md.str(), "## Version\n\n- **Client:** v1.0.1 (API level 1)\n- **Server:** -\n");
  EXPECT_EQ(js.str(), "{\n  \"client\": \"v1.0.1\"\n}\n");
  EXPECT_EQ(untitled.str(), "- **Client:** v1.0.1 (API level 1)\n- **Server:** -\n");
}

TEST(WriteJSON, KeepsMarkupAndReplacesBrokenText) {
  base::StringWriter w;
  // The byte 0xff is not valid UTF-8 and comes out as U+FFFD. The literal is split because "b"
  // would otherwise be read as part of the hex escape. The big number is 2^53 + 1, which a double
  // cannot hold, so it shows that integers keep their digits.
  const json::Value v = {{"html", "<b>&amp;</b>"}, {"bad", "a\xff" "b"}, {"big", int64_t{9007199254740993}},
                         {"nested", {{"list", json::Value::array()}}}};
  ASSERT_FALSE(WriteJSONValue(w, v));
  EXPECT_EQ(w.str(),
            "{\n  \"html\": \"<b>&amp;</b>\",\n  \"bad\": \"a\xef\xbf\xbd" "b\",\n  \"big\": 9007199254740993,\n"
            "  \"nested\": {\n    \"list\": []\n  }\n}\n");
}

// Holds a nested list so that one element spans several lines, each of which must be indented
// again inside the outer list.
struct listedItem {
  std::string name;
  std::vector<int64_t> marks;
  static constexpr auto Fields() {
    return json::fields(json::field("name", &listedItem::name), json::field("marks", &listedItem::marks));
  }
};

// A list goes out an element at a time, as the whole document would read,
// writes of many elements included.
TEST(WriteJSON, AListReadsAsTheWholeDocumentWould) {
  // Zero takes the path for a whole value, one has no comma, three has a comma between elements,
  // and 5000 is long enough to need several writes.
  for (const size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{5000}}) {
    std::vector<listedItem> items(n);
    // The quotes and the line feed in the name must stay escaped; a raw line feed would be
    // indented as if it were layout.
    for (size_t i = 0; i < n; ++i) items[i] = {"item \"" + std::to_string(i) + "\"\n", {int64_t(i), 2}};
    // An empty list between two filled ones checks that "[]" stays on its line.
    if (n == 3) items[1].marks.clear();
    base::StringWriter w;
    ASSERT_FALSE(WriteJSON(w, items));
    EXPECT_EQ(w.str(), json::Dump(json::Encode(items)) + "\n") << n;
  }
}

}  // namespace
}  // namespace output
