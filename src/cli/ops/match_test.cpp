/*
 * Pins down how match resolves references and which identifiers, file names and criticalities the
 * helpers accept. Error messages are compared whole, so rewording them in the error classes breaks
 * these tests.
 */
#include "cli/ops/match.h"

#include <gtest/gtest.h>

namespace ops {
namespace {

struct item {
  std::string id, name;
};

// The extra test trims ref itself, because match trims only its own copy.
base::Result<item> find(std::string_view ref, const std::vector<item>& items) {
  return match<item>(
      "component", ref, items, [](const item& i) { return i.id; }, [](const item& i) { return i.name; },
      [&](const item& i) { return base::EqualFold(i.name, base::TrimSpace(ref)); });
}

TEST(Match, ExactIDPrefixesAndNames) {
  // The second item is named like the first one's ID. Without the exact ID pass both would match,
  // one by prefix and one by name, and the result would be ambiguous.
  const std::vector<item> items = {{"abcd1234-0000", "Payments"}, {"abce9999-0000", "abcd1234-0000"},
                                   {"ffff0000-0000", "Login"},    {"eeee0000-0000", "login"}};
  EXPECT_EQ(find("abcd1234-0000", items)->name, "Payments");  // exact ID before a name
  // Trimmed and lowered to "abcd", which has just the four characters needed and begins only the
  // first ID.
  EXPECT_EQ(find(" ABCD ", items)->name, "Payments");
  EXPECT_EQ(find("payments", items)->id, "abcd1234-0000");

  auto shortPrefix = find("abc", items);  // under four characters: no prefix matching
  ASSERT_FALSE(shortPrefix.ok());
  EXPECT_EQ(shortPrefix.error().Message(), "no component matches \"abc\"");

  auto twoCase = find("LOGIN", items);
  ASSERT_FALSE(twoCase.ok());
  EXPECT_EQ(twoCase.error().Message(), "\"LOGIN\" matches several components: Login, login");
  ASSERT_NE(twoCase.error().As<AmbiguousError>(), nullptr);

  auto empty = find("  ", items);
  EXPECT_EQ(empty.error().Message(), "no component matches \"\"");
  ASSERT_NE(empty.error().As<NotFoundError>(), nullptr);
}

TEST(Match, NameOfOneIsPrefixOfAnother) {
  // IDs match by prefix but names only as a whole, so "sear" finds sear0001 and not Search.
  EXPECT_EQ(find("sear", {{"aaaa1111", "Search"}, {"sear0001", "Other"}})->name, "Other");
  // A name match and an ID prefix match weigh the same, so one of each is ambiguous.
  auto both = match<item>(
      "capability", "Sear", std::vector<item>{{"x1", "sear"}, {"sear0001", "Other"}}, [](const item& i) { return i.id; },
      [](const item& i) { return i.name; }, [](const item& i) { return base::EqualFold(i.name, "sear"); });
  EXPECT_EQ(both.error().Message(), "\"Sear\" matches several capabilitys: sear, Other");
}

TEST(Identifiers, Pattern) {
  for (const char* yes : {"FR-12", "ac-3", " DOC-3 ", "A-1", "ABCDEF-1234567890", "Mt2-7"}) {
    EXPECT_TRUE(IsIdentifier(yes)) << yes;
  }
  // Several of these step just past a limit: ABCDEFG has seven characters, 12345678901 eleven
  // digits.
  for (const char* no : {"FR-0", "FR-012", "1R-2", "ABCDEFG-1", "FR-12345678901", "FR12", "FR-", "-1", "FR-1a", ""}) {
    EXPECT_FALSE(IsIdentifier(no)) << no;
  }
  EXPECT_EQ(rank("critical"), 0);
  EXPECT_EQ(rank("low"), 3);
  // Criticalities are case-sensitive, so "High" ranks with the unknown ones.
  EXPECT_EQ(rank("High"), 4);
  EXPECT_EQ(rank(""), 4);
}

TEST(Identifiers, DocumentFileNames) {
  for (const char* yes : {"DOC-3.md", "A-1.txt", "ABCDEF-1234567890.graphql", "X2-9.proto", "DOC-4.json"}) {
    EXPECT_TRUE(IsDocumentFileName(yes)) << yes;
  }
  // File names are not trimmed, unlike identifiers, and split at the first dot: DOC-3.md.txt has
  // the unknown extension "md.txt".
  for (const char* no : {"doc-3.md", "DOC-3.MD", "DOC-3.exe", "DOC-3", "DOC-03.md", "../DOC-3.md", "a/DOC-3.md",
                         "DOC-3.md/x", "DOC-3.md.txt", " DOC-3.md", "ABCDEFG-1.md", "DOC-12345678901.md", ".md", ""}) {
    EXPECT_FALSE(IsDocumentFileName(no)) << no;
  }
}

}  // namespace
}  // namespace ops
