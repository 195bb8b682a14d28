/*
 * Checks the text of the list and detail views against literal strings. Each view test fills plain
 * structs and hands capture a lambda that calls one renderer on an in-memory writer. Where the
 * whole output is compared, a change to a heading, a blank line or the section order fails the
 * test; other checks search for a part only. Several structs are filled by position, so reordering
 * their fields can put values in the wrong place.
 */
#include <gtest/gtest.h>

#include "cli/render/documents.h"
#include "cli/render/quality.h"
#include "cli/render/requirements.h"

namespace render {
namespace {

// Runs one renderer and returns what it wrote. An error from the renderer marks the test as failed
// but does not stop it, so the caller still compares the text written so far.
template <class F>
std::string capture(F f) {
  base::StringWriter w;
  EXPECT_FALSE(f(w));
  return w.str();
}

// A requirement with most sections filled. The definition of done and the defects are left empty
// on purpose of coverage, so that the "_none_" form appears beside filled sections; tests change
// the returned copy freely.
ops::RequirementDetail requirement() {
  ops::RequirementDetail r;
  r.ID = "r-1";
  r.Identifier = "FR-12";
  r.Kind = "requirement";
  r.Title = "Login";
  r.Category = "Functional";
  r.Status = "Done";
  r.StatusClosed = true;
  r.Active = true;
  r.Coarse = true;
  // The blanks and the line break around the text must not reach the output, which expects "Users
  // log in." alone.
  r.Description = "  Users log in.\n";
  r.Parent = ops::Ref{"p-1", "FR-1", "Accounts"};
  r.Assignees = {"ann", "user:12345678"};
  // With an empty identifier the bullet is the title alone, with no blank before it.
  r.Capabilities = {{"c-1", "", "Login flow"}};
  r.TestCases = {{"t-1", "t-1", "Logs in", "automatic", "", "", "", ""}};
  r.Documents = {{"d-1", "DOC-3", "Auth protocol"}};
  r.Comments = {{"ann", "2025-01-02", "Agreed."}};
  return r;
}

TEST(RequirementView, Markdown) {
  // The priority is never set, so the expected 0 is its default. The detail view writes "coarse
  // (needs refinement)", where the list rows write just "coarse".
  EXPECT_EQ(capture([](auto& w) { return Requirement(w, requirement()); }),
            "# FR-12 Login\n\n"
            "- **Kind:** requirement\n- **Category:** Functional\n- **Status:** Done\n- **Priority:** 0\n"
            "- **Flags:** active,coarse (needs refinement),closed\n- **Parent:** FR-1 Accounts\n"
            "- **Assignees:** ann, user:12345678\n- **ID:** r-1\n\n"
            "## Description\n\nUsers log in.\n\n"
            "## Definition of done\n\n_none_\n\n"
            "## Capabilities\n\n- Login flow\n\n"
            "## Test cases\n\n| ID | Title | Mode | Test identifier | Capability |\n| --- | --- | --- | --- | --- |\n"
            "| t-1 | Logs in | automatic | - | - |\n\n"
            "## Defects\n\n_none_\n\n"
            "## Documents\n\n- DOC-3 Auth protocol\n\n"
            "## Comments\n\n**ann** (2025-01-02):\n\nAgreed.\n");
}

// Starts from the filled requirement, so capabilities, test cases and documents do hold data and
// only the kind can hide them. The empty definition of done counts as well, since a requirement
// prints that heading even without content.
TEST(RequirementView, TaskHidesRequirementSections) {
  ops::RequirementDetail t = requirement();
  t.Kind = "task";
  t.Children = {{.ID = "x", .Identifier = "", .Kind = "task", .Title = "Sub"}};
  const std::string md = capture([&](auto& w) { return Requirement(w, t); });
  for (const char* hidden : {"## Definition of done", "## Capabilities", "## Test cases", "## Documents"}) {
    EXPECT_EQ(md.find(hidden), std::string::npos) << hidden;
  }
  // The child has neither identifier nor status, which gives "-" twice, and no flag, which gives
  // an empty last cell.
  EXPECT_NE(md.find("## Children\n\n| ID | Kind | Title | Status | Prio | Flags |\n| --- | --- | --- | --- | --- | --- |\n"
                    "| - | task | Sub | - | 0 |  |\n"),
            std::string::npos);
}

TEST(ListViews, EmptyTexts) {
  // In the table format the empty text stands as it is; in md it is wrapped in underscores.
  // Neither form prints headers.
  EXPECT_EQ(capture([](auto& w) { return Requirements(w, output::Format::table, {}); }),
            "No matching requirements or tasks.\n");
  EXPECT_EQ(capture([](auto& w) { return Constraints(w, output::Format::md, {}); }), "_No matching constraints._\n");
  EXPECT_EQ(capture([](auto& w) { return Defects(w, output::Format::table, {}); }), "No matching defects.\n");
  EXPECT_EQ(capture([](auto& w) { return TestCases(w, output::Format::md, {}); }), "_No matching test cases._\n");
  EXPECT_EQ(capture([](auto& w) { return Documents(w, output::Format::md, {}); }), "_No matching documents._\n");
  EXPECT_EQ(capture([](auto& w) { return Revisions(w, output::Format::table, {}); }), "No revisions.\n");
}

TEST(ListViews, Rows) {
  // The empty identifier shows as "-". The widest cell sets the column: "No plaintext" has 12
  // characters, so "TITLE" is followed by 9 blanks, two of them the gap between columns.
  const std::vector<ops::ConstraintSummary> constraints = {{"c", "", "No plaintext", "Security", "met", 0}};
  EXPECT_EQ(capture([&](auto& w) { return Constraints(w, output::Format::table, constraints); }),
            "ID  TITLE         CATEGORY  COMPLIANCE  PRIO\n-   No plaintext  Security  met         0\n");
  // An empty defect identifier stays an empty cell while the empty status turns into "-", which
  // pins the difference between the two columns.
  const std::vector<ops::DefectSummary> defects = {{"d", "", "Crash", "high", "", false, 2, true, ""}};
  EXPECT_EQ(capture([&](auto& w) { return Defects(w, output::Format::md, defects); }),
            "| ID | Title | Criticality | Status | Prio | Flags |\n| --- | --- | --- | --- | --- | --- |\n"
            "|  | Crash | high | - | 2 | active |\n");
  // The missing author shows as "-", and the revision number is left-aligned like text.
  const std::vector<ops::RevisionView> revisions = {{2, "T", "json", "", "2025-01-01"}};
  EXPECT_EQ(capture([&](auto& w) { return Revisions(w, output::Format::table, revisions); }),
            "REV  TITLE  FORMAT  AUTHOR  CREATED\n2    T      json    -       2025-01-01\n");
}

TEST(QualityViews, DefectAndTestCase) {
  ops::DefectDetail d;
  d.ID = "d-1";
  d.Identifier = "DF-17";
  d.Title = "Crash on save";
  d.Criticality = "critical";
  // The links keep their given order, and the underscore in "test_case" is printed as a blank. The
  // label "(deleted)" is shown as given.
  d.Links = {{"test_case", "t-1", "(deleted)"}, {"requirement", "r-1", "FR-12 Login"}};
  EXPECT_EQ(capture([&](auto& w) { return Defect(w, d); }),
            "# Defect DF-17: Crash on save\n\n- **Criticality:** critical\n- **Priority:** 0\n- **ID:** d-1\n\n"
            "## Description\n\n_none_\n\n## Linked to\n\n- test case: (deleted)\n- requirement: FR-12 Login\n\n"
            "## Comments\n\n_none_\n");

  ops::TestCaseDetail t;
  t.ID = "t-1234567890";
  t.ShortID = "t-123456";
  t.Title = "Adds";
  t.Mode = "automatic";
  t.Environments = {"linux"};
  ops::CoverageRef cover;
  cover.Identifier = "FR-12";
  cover.Title = "Login";
  cover.LinkType = "definition_of_done";
  // A reference with neither identifier nor title is expected as "(deleted)", and its
  // "requirement" link type adds no suffix. The one above does get a suffix, "(definition of
  // done)".
  ops::CoverageRef gone;
  gone.ID = "r-2";
  gone.LinkType = "requirement";
  t.Requirements = {cover, gone};
  // No execution time is set, so the last column is expected to hold "-".
  t.Results = {{.Campaign = "R1", .CampaignStatus = "active", .Environment = "old (deleted)", .Status = "failed"}};
  EXPECT_EQ(capture([&](auto& w) { return TestCase(w, t); }),
            "# Test case t-123456: Adds\n\n- **Mode:** automatic\n- **Environments:** linux\n- **ID:** t-1234567890\n\n"
            "## Description\n\n_none_\n\n## Covers\n\n- FR-12 Login (definition of done)\n- (deleted)\n\n"
            "## Results\n\n| Campaign | Campaign status | Environment | Result | Executed |\n"
            "| --- | --- | --- | --- | --- |\n| R1 | active | old (deleted) | failed | - |\n\n"
            "## Defects\n\n_none_\n\n## Documents\n\n_none_\n\n## Comments\n\n_none_\n");
}

TEST(DocumentView, ContentByFormat) {
  ops::DocumentDetail d;
  d.ID = "d-1";
  d.Identifier = "DOC-3";
  d.Title = "Schema";
  d.Format = "yaml";
  d.State = "current";
  d.Revision = 4;
  // The body contains a run of four backticks, so the fence around it must have five, or the run
  // could close the block early. The three line breaks at the end shrink to the one before the
  // closing fence.
  d.Body = "a: ````x````\n\n\n";
  d.TestCases = {{"t", "pkg.TestA", "Adds"}};
  EXPECT_EQ(capture([&](auto& w) { return Document(w, d); }),
            "# DOC-3 Schema\n\n- **Format:** yaml\n- **State:** current\n- **Revision:** 4\n- **ID:** d-1\n\n"
            "## Content\n\n`````yaml\na: ````x````\n`````\n\n"
            "## Requirements\n\n_none_\n\n## Constraints\n\n_none_\n\n## Test cases\n\n- pkg.TestA Adds\n\n"
            "## Comments\n\n_none_\n");
  // An empty text still gets a blank line between its fences when codeBlock is called directly.
  EXPECT_EQ(codeBlock("json", ""), "```json\n\n```\n\n");
  // A Markdown document with an empty body shows "_none_" under the heading rather than an empty
  // code block.
  d.Format = "markdown";
  d.Body = "";
  EXPECT_NE(capture([&](auto& w) { return Document(w, d); }).find("## Content\n\n_none_\n\n"), std::string::npos);
}

TEST(DocumentView, DiffNotes) {
  // With an empty diff text the view writes one line that names the changes to title and format
  // and says the content is unchanged.
  EXPECT_EQ(capture([](auto& w) { return Diff(w, {"DOC-3", 2, 3, true, true, ""}); }),
            "DOC-3 revision 2 → 3: title changed, format changed, content unchanged\n");
  // A diff that has text is written exactly as it is, with no line of notes before or after it.
  EXPECT_EQ(capture([](auto& w) { return Diff(w, {"DOC-3", 2, 3, false, false, "--- a\n+++ b\n"}); }),
            "--- a\n+++ b\n");
}

}  // namespace
}  // namespace render
