/*
 * Checks that CutToFit keeps text and structured content together within the budget and says what
 * it cut, and that ListNotice words its line exactly.
 */
#include "cli/mcp/budget.h"

#include <gtest/gtest.h>

#include "json/json.h"

namespace mcp {
namespace {

// Numbered lines make each one distinct, so comparing prefixes shows exactly where a cut fell.
std::string lines(int n, const std::string& word) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += word + " " + std::to_string(i) + "\n";
  return out;
}

TEST(Budget, CutsTextAtALineEndAndStructuredContentKeepingItsShape) {
  // The text, the body and the links each pass 6000 characters alone, so all three have to shrink.
  // The links take 8001 as JSON: 4000 digits, 3999 commas and two brackets.
  ToolResult r{.Text = lines(2000, "line"),
               .Structured = json::Value{{"id", "DOC-1"},
                                         {"body", lines(3000, "body")},
                                         {"links", json::Value(std::vector<int>(4000, 7))}}};
  const ToolResult cut = CutToFit("get_document", r, 6000);
  EXPECT_LE(ResultSize(cut), 6000u);
  // Whole lines, then the notice.
  const size_t notice = cut.Text.find("\n[get_document is cut here to fit the result budget of 6000 characters: "
                                      "lines 1 to ");
  // Stops the test on failure, because the lines below use notice as a position.
  ASSERT_NE(notice, std::string::npos) << cut.Text;
  EXPECT_EQ(cut.Text.substr(0, notice), r.Text.substr(0, notice));
  // The match starts at the newline that makes the blank line, so the character before it must end
  // the last whole line.
  EXPECT_EQ(cut.Text[notice - 1], '\n');
  EXPECT_NE(cut.Text.find(" of 2000 shown, of "), std::string::npos) << cut.Text;
  EXPECT_NE(cut.Text.find("For the whole: document_revisions names its revisions"), std::string::npos);
  EXPECT_EQ(cut.Text.back(), '\n');
  // The same members of the same types, the long ones shorter.
  EXPECT_EQ(cut.Structured["id"], "DOC-1");
  const std::string& body = cut.Structured["body"].get_ref<const std::string&>();
  // The uncut body has 28893 characters, more than this bound of 27000, so an uncut body would
  // fail here.
  EXPECT_LT(body.size(), 3000u * 9);
  EXPECT_EQ(body, r.Structured["body"].get<std::string>().substr(0, body.size()));
  EXPECT_TRUE(body.empty() || body.back() == '\n');
  EXPECT_TRUE(cut.Structured["links"].is_array());
  // The structured content may use half of the budget of 6000.
  EXPECT_LE(json::Dump(cut.Structured, false).size(), 3000u);
}

TEST(Budget, SaysWhenOnlyTheStructuredContentWasCut) {
  // Without a line end in the body, halving falls back to character boundaries: 50000 shrinks to
  // 1562 in five steps, the first size that fits 2500 with its JSON around it.
  const ToolResult r{.Text = "short\n", .Structured = json::Value{{"body", std::string(50'000, 'x')}}};
  const ToolResult cut = CutToFit("campaign_status", r, 5000);
  EXPECT_LE(ResultSize(cut), 5000u);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(cut.Text.rfind("short\n\n[The structured content of campaign_status is cut", 0), 0u) << cut.Text;
  EXPECT_NE(cut.Text.find("the matching ruvelo command prints it whole.]\n"), std::string::npos);
}

TEST(Budget, ListNoticeSaysHowManyOfHowManyAndWhereTheNextBegin) {
  // The next offset is the old one plus the items shown: 100 + 150 = 250.
  EXPECT_EQ(ListNotice("list_defects", 150, 500, 100, 60000),
            "150 of 500 items shown (from offset 100): more would pass the result budget of 60000 characters. Call "
            "list_defects again with \"offset\": 250 for the next ones, or narrow the filters.");
}

}  // namespace
}  // namespace mcp
