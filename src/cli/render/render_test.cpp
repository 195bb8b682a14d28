/*
 * Checks the cell helpers, the table layouts and the doc builder by comparing complete output
 * strings. The table tests write the same rows to a StringWriter, where nothing is cut, and to a
 * writer that also reports a terminal width, where free text shrinks. The doc tests build a
 * document call by call and read it back with str, which shows the blank lines between the blocks
 * and what empty input leaves behind.
 */
#include <gtest/gtest.h>

#include "cli/render/doc.h"
#include "cli/render/table.h"

namespace render {
namespace {

TEST(Cells, OneLineMdCellAndFlags) {
  EXPECT_EQ(oneLine("  a\t b\n\n c\u00a0d  "), "a b c d");
  // Control characters and invalid bytes are shown escaped; text beyond
  // ASCII stays as written.
  EXPECT_EQ(oneLine("x\x01y\x7f \xffz\u2003caf\u00e9"), "x\\x01y\\x7f \\xffz caf\u00e9");
  // The newline becomes a blank and the pipe gets a backslash, so the value stays inside one
  // Markdown cell.
  EXPECT_EQ(mdCell("a|b\nc"), "a\\|b c");
  EXPECT_EQ(flags({{"active", false}, {"coarse", false}}), "");
  EXPECT_EQ(flags({{"active", true}, {"coarse", false}, {"closed", true}}), "active,closed");
}

TEST(Table, MarkdownAndPlain) {
  const std::vector<std::string> headers = {"ID", "Title", "Prio"};
  const std::vector<Row> rows = {{"FR-1", "a|b\nc", "0"}, {"FR-12", "Login", "3"}};
  base::StringWriter md, plain, emptyMd, emptyPlain;
  // base::Error converts to true on failure, so ASSERT_FALSE means that the write succeeded.
  ASSERT_FALSE(table(md, output::Format::md, "No items.", headers, rows));
  ASSERT_FALSE(table(plain, output::Format::table, "No items.", headers, rows));
  ASSERT_FALSE(table(emptyMd, output::Format::md, "No items.", headers, {}));
  ASSERT_FALSE(table(emptyPlain, output::Format::table, "No items.", headers, {}));
  EXPECT_EQ(md.str(), "| ID | Title | Prio |\n| --- | --- | --- |\n| FR-1 | a\\|b c | 0 |\n| FR-12 | Login | 3 |\n");
  EXPECT_EQ(plain.str(), "ID     TITLE  PRIO\nFR-1   a|b c  0\nFR-12  Login  3\n");
  EXPECT_EQ(emptyMd.str(), "_No items._\n");
  EXPECT_EQ(emptyPlain.str(), "No items.\n");
}

// A writer to a terminal of a given width.
class terminal final : public base::Writer, public TerminalWidth {
 public:
  // Deriving from TerminalWidth as well as Writer is what makes table cut cells; the text is
  // collected in a StringWriter.
  explicit terminal(size_t columns) : columns_(columns) {}
  base::Error Write(std::string_view data) override { return text.Write(data); }
  size_t Columns() const override { return columns_; }
  base::StringWriter text;

 private:
  size_t columns_;
};

// At 50 columns, 16 must go and Title alone gives them up, from 34 to 18. At 20 columns Title
// stops at 5, its header's length, and Name at 4, so the rows still need 31.
TEST(Table, AtATerminalFreeTextShrinksToFit) {
  const std::vector<std::string> headers = {"ID", "Title", "Name", "Status"};
  const std::vector<Row> rows = {{"DF-12", "A rounding error on every platform", "calculator", "In Progress"},
                                 {"DF-3", "Short", "x", "New"}};
  // 5 + 34 + 10 + 11 and three gaps: 66 columns.
  const struct {
    size_t columns;
    std::string want;
  } cases[] = {
      {66,
       "ID     TITLE                               NAME        STATUS\n"
       "DF-12  A rounding error on every platform  calculator  In Progress\n"
       "DF-3   Short                               x           New\n"},
      {50,
       "ID     TITLE               NAME        STATUS\n"
       "DF-12  A rounding error …  calculator  In Progress\n"
       "DF-3   Short               x           New\n"},
      // Identifiers and statuses stay whole even where the rows must wrap.
      {20,
       "ID     TITLE  NAME  STATUS\n"
       "DF-12  A ro…  cal…  In Progress\n"
       "DF-3   Short  x     New\n"},
  };
  for (const auto& c : cases) {
    terminal t(c.columns);
    ASSERT_FALSE(table(t, output::Format::table, "No items.", headers, rows));
    EXPECT_EQ(t.text.str(), c.want) << c.columns;
  }
  // The ï is two bytes but one code point: five code points are kept and "…" is the sixth.
  EXPECT_EQ(cutToWidth("naïve text", 6), "naïve…");
  EXPECT_EQ(cutToWidth("short", 5), "short");
}

TEST(Doc, Primitives) {
  doc d;
  d.h(1, "FR-1 Title");
  d.kv("Kind", "requirement");
  // An empty value leaves the whole line out, so "Sprint" is missing from the expected text.
  d.kv("Sprint", "");
  d.gap();
  // A body of nothing but white space counts as empty and gives "_none_", as do the empty list and
  // the table without rows below.
  d.section(2, "Description", "  \n ");
  d.h(2, "Capabilities");
  d.list({});
  d.h(2, "Items");
  d.list({"one", "two"});
  d.table({"ID"}, {});
  comments(d, {{"ann", "2025-01-02", "  looks good \n"}, {"", "", ""}});
  // Trailing newlines add nothing: the result still ends in exactly one.
  d.raw("\n\n\n");
  EXPECT_EQ(d.str(),
            "# FR-1 Title\n\n- **Kind:** requirement\n\n## Description\n\n_none_\n\n## Capabilities\n\n_none_\n\n"
            "## Items\n\n- one\n- two\n\n_none_\n\n## Comments\n\n**ann** (2025-01-02):\n\nlooks good\n\n**** ():\n");
  EXPECT_EQ(doc().str(), "\n");
}

TEST(Doc, EverythingAppendedHasItsControlsEscaped) {
  const std::string bad = "a\x1b]0;t\x07\rb";
  // In a raw string the backslashes are literal, so this is the visible escaped form and holds no
  // control characters.
  const std::string shown = R"(a\x1b]0;t\x07\x0db)";  // in a table cell the CR is a blank
  doc d;
  d.h(1, bad);
  d.text(bad);
  d.list({bad});
  d.kv(bad, bad);
  d.table({"T"}, {{bad}});
  d.raw(bad);
  EXPECT_EQ(d.str(), "# " + shown + "\n\n" + shown + "\n\n- " + shown + "\n\n- **" + shown + ":** " + shown +
                         "\n| T |\n| --- |\n| a\\x1b]0;t\\x07 b |\n\n" + shown + "\n");
}

TEST(Doc, CommentConfirmation) {
  base::StringWriter w;
  // The owner has no identifier here, so the heading goes from the type, with its underscore made
  // a blank, straight to the title.
  ops::CommentResult r{"test_case", {"id-1", "", "Adds numbers"}, {"ann", "2025-01-02T10:00:00Z", " hi "}};
  ASSERT_FALSE(Comment(w, r));
  EXPECT_EQ(w.str(), "# Comment added to test case Adds numbers\n\n- **Author:** ann\n- **Created:** 2025-01-02T10:00:00Z\n\nhi\n");
  r.Owner.Identifier = "FR-1";
  r.OwnerType = "requirement";
  // With author and date empty their lines disappear, and the empty text becomes "_none_".
  r.Comment = {"", "", ""};
  base::StringWriter w2;
  ASSERT_FALSE(Comment(w2, r));
  EXPECT_EQ(w2.str(), "# Comment added to requirement FR-1 Adds numbers\n\n\n_none_\n");
}

}  // namespace
}  // namespace render
