// Documents, their revisions and diffs read through the real binary from
// the mock service, in table, md and json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/ops/document_views.h"
#include "support/http.h"
#include "support/json_shape.h"
#include "support/mock_product.h"
#include "support/seed_items.h"

namespace {

using namespace testing_support;
using ::testing::Contains;
using ::testing::HasSubstr;

// Adds a way to write documents past the command line, for contents that the seeded product does
// not have.
class DocumentReads : public MockProductTest {
 protected:
  // Sends a document write straight to the service, as the owner.
  static HttpReply write(const std::string& method, const std::string& rest, const std::string& body) {
    // The rest of the path starts with a slash and is relative to the product, as in
    // "/documents/DOC-7". The reply is handed back unchecked, so each caller asserts the status it
    // needs.
    return Fetch({.method = method,
                  .url = mock().root() + productPath(rest),
                  .headers = {std::string("Authorization: Bearer ") + kOwnerToken, "Content-Type: application/json"},
                  .body = body,
                  .hasBody = true});
  }
};

// An empty result is a success with code 0 and reads differently in each format: a sentence in the
// table, the same in italics in Markdown, and [] in JSON.
TEST_F(DocumentReads, Lists) {
  const std::string header = "| ID | Title | Format | State | Rev |\n| --- | --- | --- | --- | --- |\n";
  // Columns are as wide as their longest cell among the rows shown. With --state draft that is
  // "Public GraphQL schema", so "Ledger export format" gets one more blank after it.
  expectAll({
      {{"doc", "list", "-o", "md"},
       0,
       header +
           "| DOC-1 | Split algorithm | markdown | current | 3 |\n| DOC-2 | Expense API | json | current | 2 |\n"
           "| DOC-3 | Ledger export format | yaml | draft | 1 |\n| DOC-4 | Expense events | proto | current | 1 |\n"
           "| DOC-5 | Split rules (obsolete) | markdown | superseded | 2 |\n"
           "| DOC-6 | Database schema | sql | current | 1 |\n| DOC-7 | Public GraphQL schema | graphql | draft | 1 "
           "|\n"},
      {{"doc", "list", "--state", "draft"},
       0,
       "ID     TITLE                  FORMAT   STATE  REV\n"
       "DOC-3  Ledger export format   yaml     draft  1\n"
       "DOC-7  Public GraphQL schema  graphql  draft  1\n"},
      // The search text is found in identifiers too.
      {{"doc", "list", "--search", "doc-5"},
       0,
       "ID     TITLE                   FORMAT    STATE       REV\n"
       "DOC-5  Split rules (obsolete)  markdown  superseded  2\n"},
      {{"doc", "list", "--format", "yaml", "--state", "current"}, 0, "No matching documents.\n"},
      {{"doc", "list", "--product", kLegacyProduct, "-o", "md"}, 0, "_No matching documents._\n"},
      {{"doc", "list", "--search", "nothing", "-o", "json"}, 0, "[]\n"},
      {{"doc", "list", "DOC-1"}, 1, "", "ruvelo: doc list takes no arguments\n"},
  });
  // Lists never carry bodies; filters go to the service.
  mock().clearRequests();
  ASSERT_EQ(ruvelo({"doc", "list"}).code, 0);
  // The flags are given in another order than they are sent: the query has format, q and state
  // alphabetically, the search text goes out as q, and its space becomes a plus sign.
  ASSERT_EQ(ruvelo({"doc", "list", "--state", "current", "--format", "json", "--search", "expense api"}).code, 0);
  // Compares the complete log, so a further request by either command, say for a body, would fail
  // here.
  EXPECT_EQ(requests(),
            (std::vector<std::string>{"GET /P/documents", "GET /P/documents?format=json&q=expense+api&state=current"}));
}

// Markdown content is placed in the view as it is, headings included, while other formats stand in
// a code fence that names the format. Capability and Component lines appear for the documents that
// have them: DOC-1 shows the first, DOC-4 the second.
TEST_F(DocumentReads, DocumentDetailFencesContentByFormat) {
  expectAll({
      {{"doc", "show", "DOC-1"},
       0,
       "# DOC-1 Split algorithm\n\n"
       "- **Format:** markdown\n- **State:** current\n- **Revision:** 3\n- **Capability:** Expense splitting\n"
       "- **File:** DOC-1.md\n- **ID:** 1510279c-83d9-5520-9f2c-6e69d34bddde\n\n"
       "## Content\n\n# Split algorithm\n\n"
       "An expense is split among its members **evenly**, by **shares** or by **exact amounts**.\n\n"
       "## Remainders\n\n"
       "A remainder of cents is handed out one cent at a time: first to the payer, then to the\n"
       "other members in the order they joined the group.\n\n"
       "## Exact amounts\n\nThe parts must add up to the total; otherwise the expense is refused.\n\n"
       "## Requirements\n\n- FR-1 Split an expense evenly\n- FR-2 Split by shares or exact amounts\n\n"
       "## Constraints\n\n_none_\n\n"
       // A linked test case has no identifier: its test identifier stands in.
       "## Test cases\n\n- example.com/app/calc.TestSplitEvenly TestSplitEvenly (calc)\n\n"
       "## Comments\n\n**alice** (2025-05-06T15:35:00Z):\n\nRevision 3 adds shares and exact amounts.\n"},
      {{"doc", "show", "DOC-4", "-o", "md"},
       0,
       "# DOC-4 Expense events\n\n"
       "- **Format:** proto\n- **State:** current\n- **Revision:** 1\n- **Component:** API server\n"
       "- **File:** DOC-4.proto\n- **ID:** 05c58612-59f7-5585-a8b5-b7910b5a7944\n\n"
       "## Content\n\n```proto\nsyntax = \"proto3\";\n\npackage tally.events.v1;\n\n"
       "// Published whenever an expense is added, changed or deleted.\nmessage ExpenseChanged {\n"
       "  string group_id = 1;\n  string expense_id = 2;\n  int64 amount = 3;  // minor units\n"
       "  string currency = 4;\n  bool deleted = 5;\n}\n```\n\n"
       "## Requirements\n\n_none_\n\n## Constraints\n\n- AC-2 The public API is versioned below /api/v1\n\n"
       "## Test cases\n\n_none_\n\n## Comments\n\n_none_\n"},
      {{"doc", "show"}, 1, "", "ruvelo: usage: ruvelo doc show <identifier|ID>\n"},
  });
  // DOC-5 is the seeded document in state superseded; its successor is shown by identifier.
  EXPECT_THAT(ruvelo({"doc", "show", "DOC-5"}).out, HasSubstr("- **Superseded by:** DOC-1\n"));

  // A body with a run of four backticks gets a fence of five, and its
  // trailing line breaks are dropped; an empty JSON body an empty block.
  ASSERT_EQ(write("POST", "/documents", R"({"title":"Fences","format":"yaml","body":"a: ````x````\n\n\n"})").status,
            201);
  // New documents are numbered on from the seven seeded ones, so the three writes become DOC-8,
  // DOC-9 and DOC-10. Changing their order would change which body each check below looks at.
  ASSERT_EQ(write("POST", "/documents", R"({"title":"Empty","format":"json"})").status, 201);
  // No format is given, and the result is shown in the Markdown way, without a fence.
  ASSERT_EQ(write("POST", "/documents", R"({"title":"Blank","body":"  \n"})").status, 201);
  // The fence must be longer than the longest run of backticks inside, or the block would end
  // early: a run of four needs five. The three line breaks at the end of the body shrink to the
  // one before the closing fence.
  EXPECT_THAT(ruvelo({"doc", "show", "DOC-8"}).out, HasSubstr("## Content\n\n`````yaml\na: ````x````\n`````\n\n## "));
  EXPECT_THAT(ruvelo({"doc", "show", "DOC-9"}).out, HasSubstr("## Content\n\n```json\n\n```\n\n## "));
  // A Markdown body of blanks counts as empty and shows _none_, whereas the empty JSON document
  // above keeps its fence.
  EXPECT_THAT(ruvelo({"doc", "show", "DOC-10"}).out, HasSubstr("## Content\n\n_none_\n\n## "));
}

TEST_F(DocumentReads, ReferencesAreTrimmedAndUnreadableLinksLeftEmpty) {
  mock().clearRequests();
  // The blanks around the reference must be gone from the request path, which the check on
  // requests() confirms.
  const Outcome padded = ruvelo({"doc", "show", "  DOC-1 "});
  EXPECT_EQ(padded.code, 0);
  EXPECT_THAT(requests(), Contains("GET /P/documents/DOC-1"));  // the lookup lists go out beside it
  // The message quotes the reference as it was typed, so the blanks are back in " DOC-99 "
  // although the lookup works without them. All three commands exit with 3 for an unknown
  // document.
  expectAll({{{"doc", "show", " DOC-99 "}, 3, "", "ruvelo: no document matches \" DOC-99 \"\n"},
             {{"doc", "revisions", "DOC-99"}, 3, "", "ruvelo: no document matches \"DOC-99\"\n"},
             {{"doc", "diff", "DOC-99"}, 3, "", "ruvelo: no document matches \"DOC-99\"\n"}});

  // Links and comments the role may not read show as empty; the document still shows.
  for (const char* rest : {"/requirements", "/constraints", "/test-cases"}) {
    // The path holds the document's full ID, not DOC-1: the links are fetched with the ID that the
    // first lookup returned, and a fault on the identifier would not be met.
    mock().fault({.Method = "GET",
                  .Path = productPath("/documents/" + std::string(kDOC1) + rest),
                  .Status = 403,
                  .Body = R"({"error":{"code":"forbidden","message":"not allowed"}})"});
  }
  // Comments are not fetched below the document but from the product's own list, so they need a
  // separate fault.
  mock().fault({.Method = "GET",
                .Path = productPath("/comments"),
                .Status = 403,
                .Body = R"({"error":{"code":"forbidden","message":"not allowed"}})"});
  const Outcome hidden = ruvelo({"doc", "show", "DOC-1"});
  EXPECT_EQ(hidden.code, 0) << hidden.err;
  // In the seeded data DOC-1 has two requirements, a test case and a comment, so the _none_ under
  // those headings comes from the refusals.
  EXPECT_THAT(hidden.out,
              HasSubstr("## Requirements\n\n_none_\n\n## Constraints\n\n_none_\n\n## Test cases\n\n_none_\n\n"
                        "## Comments\n\n_none_\n"));
}

// Revisions are listed newest first, each with the title it had then: revision 1 of DOC-1 still
// reads "Split rules v2". The lower case doc-3 finds its document too.
TEST_F(DocumentReads, Revisions) {
  expectAll({
      {{"doc", "revisions", "DOC-1"},
       0,
       "REV  TITLE            FORMAT    AUTHOR  CREATED\n"
       "3    Split algorithm  markdown  bob     2025-05-06T15:30:00Z\n"
       "2    Split algorithm  markdown  alice   2025-03-01T09:00:00Z\n"
       "1    Split rules v2   markdown  alice   2025-02-10T10:00:00Z\n"},
      {{"doc", "revisions", "doc-3", "-o", "md"},
       0,
       "| Rev | Title | Format | Author | Created |\n| --- | --- | --- | --- | --- |\n"
       "| 1 | Ledger export format | yaml | alice | 2025-05-08T11:00:00Z |\n"},
      {{"doc", "revisions"}, 1, "", "ruvelo: usage: ruvelo doc revisions <identifier|ID>\n"},
  });
}

TEST_F(DocumentReads, Diffs) {
  // The hunk header counts the lines on each side. The old side has 5, three context lines and two
  // removed; the new side has 12, the same three and nine added.
  const std::string latest =
      "--- DOC-1 revision 2\n+++ DOC-1 revision 3\n@@ -1,5 +1,12 @@\n # Split algorithm\n \n"
      "-An expense is split evenly among its members.\n"
      "+An expense is split among its members **evenly**, by **shares** or by **exact amounts**.\n \n"
      "-A remainder of cents goes to the payer.\n+## Remainders\n+\n"
      "+A remainder of cents is handed out one cent at a time: first to the payer, then to the\n"
      "+other members in the order they joined the group.\n+\n+## Exact amounts\n+\n"
      "+The parts must add up to the total; otherwise the expense is refused.\n";
  // The log is read by position further down, so it has to start empty.
  mock().clearRequests();
  expectAll({
      // A pure content change prints only the unified diff.
      {{"doc", "diff", "DOC-1"}, 0, latest},
      // A revision number below 1 is no revision: the service picks the default.
      {{"doc", "diff", "DOC-1", "--from", "-1", "-o", "md"}, 0, latest},
      {{"doc", "diff", "DOC-1", "--from", "1", "--to", "2"},
       0,
       "DOC-1 revision 1 → 2: title changed\n--- DOC-1 revision 1\n+++ DOC-1 revision 2\n@@ -2,4 +2,4 @@\n \n"
       " An expense is split evenly among its members.\n \n-Remainders are dropped.\n"
       "+A remainder of cents goes to the payer.\n"},
  });
  const std::vector<std::string> sent = requests();
  // Three commands send two requests each: a lookup that turns DOC-1 into its ID, then the diff.
  // The diffs are therefore at 1, 3 and 5. The size is asserted because indexing a shorter vector
  // would be undefined behaviour.
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[1], "GET /P/documents/" + std::string(kDOC1) + "/diff");
  // The --from -1 was left out of the request instead of being passed on, so it equals the one
  // without flags.
  EXPECT_EQ(sent[3], "GET /P/documents/" + std::string(kDOC1) + "/diff");
  // Numbers from 1 upwards are sent as given.
  EXPECT_EQ(sent[5], "GET /P/documents/" + std::string(kDOC1) + "/diff?from=1&to=2");

  // The message names both ends of the comparison, with 0 for a flag that was not given: "7 or 0"
  // is --from 7 without --to. DOC-3 fails even without flags, since its single revision has no
  // earlier one to compare with.
  expectAll({
      {{"doc", "diff", "DOC-1", "--from", "7"}, 3, "", "ruvelo: no revision matches \"7 or 0 of DOC-1\"\n"},
      {{"doc", "diff", "DOC-3"}, 3, "", "ruvelo: no revision matches \"0 or 0 of DOC-3\"\n"},
      {{"doc", "diff"}, 1, "", "ruvelo: usage: ruvelo doc diff <identifier|ID> [--from N] [--to N]\n"},
  });

  // A new title over the same content: the notes line and nothing else.
  ASSERT_EQ(write("PATCH", "/documents/DOC-7", R"({"title":"Public GraphQL API","format":"text"})").status, 200);
  // The PATCH above made revision 2 of a document that had one. The notes come in the order title,
  // format, content, and with equal content no file headers or hunks follow.
  expectAll(
      {{{"doc", "diff", "DOC-7"}, 0, "DOC-7 revision 1 → 2: title changed, format changed, content unchanged\n"}});
}

// The three documents shown differ in what they fill in: DOC-1 has links and a comment, DOC-5 a
// successor, and DOC-7 empty lists.
TEST_F(DocumentReads, JSONFollowsTheDeclaredFields) {
  // Each row passes the comparison for its result type as a function, which is run on the JSON the
  // command prints. List commands are checked as arrays of their row type.
  expectShapes({
      {{"doc", "list"}, ShapeMismatch<std::vector<ops::DocumentSummary>>},
      {{"doc", "show", "DOC-1"}, ShapeMismatch<ops::DocumentDetail>},
      {{"doc", "show", "DOC-5"}, ShapeMismatch<ops::DocumentDetail>},
      {{"doc", "show", "DOC-7"}, ShapeMismatch<ops::DocumentDetail>},
      {{"doc", "revisions", "DOC-1"}, ShapeMismatch<std::vector<ops::RevisionView>>},
      {{"doc", "diff", "DOC-1"}, ShapeMismatch<ops::DocumentDiffView>},
  });
  // A document without links or comments lists them all as [].
  EXPECT_THAT(
      ruvelo({"doc", "show", "DOC-7", "-o", "json"}).out,
      HasSubstr("  \"requirements\": [],\n  \"constraints\": [],\n  \"test_cases\": [],\n  \"comments\": []\n}\n"));
}

}  // namespace
