// Defects and test cases read through the real binary from the mock
// service, in table, md and json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/ops/quality_views.h"
#include "support/json_shape.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;

// The tests share the mock and runner of the base class. Most hand expectAll() a table of
// commands, and the few that look at part of an output, or at the request log, call ruvelo()
// themselves.
class QualityReads : public MockProductTest {};

TEST_F(QualityReads, DefectListsPutTheMostCriticalFirst) {
  // Shared by the md rows, so that each of them spells out just its own lines.
  const std::string header =
      "| ID | Title | Criticality | Status | Prio | Flags |\n| --- | --- | --- | --- | --- | --- |\n";
  // A row holds the arguments, the exit code, the standard output and, where there is one, the
  // error text. Status and search ignore case: FIXED finds Fixed, and SIGN finds both "Sign-in"
  // and "sign". Inside a criticality the priority decides, so DF-4 with 2 comes before DF-6 with
  // 0. A list without matches is still a success with exit code 0, and prints a notice in table
  // and md but an empty array in json. In a table, an empty last column leaves no trailing spaces,
  // as the DF-4 row shows.
  expectAll({
      // The service's order is DF-1 to DF-6; within "high" the higher priority leads.
      {{"defect", "list", "-o", "md"},
       0,
       header + "| DF-3 | Sign-in link accepted after it expired | critical | Confirmed | 0 | active |\n"
                "| DF-5 | Settle-up suggests paying yourself | high | New | 5 | active |\n"
                "| DF-1 | Rounding error when splitting 10.00 three ways on macOS | high | Fixing | 1 | active |\n"
                "| DF-4 | Euro sign placed before the amount in de-DE | medium | New | 2 |  |\n"
                "| DF-6 | Group name with emoji breaks the CSV export | medium | Rejected | 0 | closed |\n"
                "| DF-2 | Balance shows -0.00 | low | Fixed | 0 | closed |\n"},
      // The limit applies after sorting: the most critical, not the first listed.
      {{"defect", "list", "--open", "--limit", "1"},
       0,
       "ID    TITLE                                   CRITICALITY  STATUS     PRIO  FLAGS\n"
       "DF-3  Sign-in link accepted after it expired  critical     Confirmed  0     active\n"},
      {{"defect", "list", "--open", "--criticality", "high"},
       0,
       "ID    TITLE                                                    CRITICALITY  STATUS  PRIO  FLAGS\n"
       "DF-5  Settle-up suggests paying yourself                       high         New     5     active\n"
       "DF-1  Rounding error when splitting 10.00 three ways on macOS  high         Fixing  1     active\n"},
      {{"defect", "list", "--status", "FIXED", "-o", "md"},
       0,
       header + "| DF-2 | Balance shows -0.00 | low | Fixed | 0 | closed |\n"},
      {{"defect", "list", "--search", "SIGN"},
       0,
       "ID    TITLE                                        CRITICALITY  STATUS     PRIO  FLAGS\n"
       "DF-3  Sign-in link accepted after it expired       critical     Confirmed  0     active\n"
       "DF-4  Euro sign placed before the amount in de-DE  medium       New        2\n"},
      // Identifiers are not searched.
      {{"defect", "list", "--search", "DF-3"}, 0, "No matching defects.\n"},
      {{"defect", "list", "--search", "nothing", "-o", "md"}, 0, "_No matching defects._\n"},
      {{"defect", "list", "--search", "nothing", "-o", "json"}, 0, "[]\n"},
  });
}

TEST_F(QualityReads, BadFiltersAndUnknownItems) {
  // Exit code 3 means that a reference matched nothing, while bad usage, unknown filter values and
  // ambiguous references give 1. Unlike a status, a criticality has to be typed in lower case, so
  // High is refused. Blanks around a reference are dropped before the lookup, which is why " df-99
  // " is quoted without them. A capability needs its whole name: Auth does not find
  // Authentication. The prefix 7e57 fits two test cases, so the error lists both instead of
  // picking one.
  expectAll({
      {{"defect", "list", "--criticality", "High"},
       1,
       "",
       "ruvelo: unknown criticality \"High\" (want critical, high, medium or low)\n"},
      {{"defect", "list", "--status", "Done"},
       1,
       "",
       "ruvelo: unknown status \"Done\"; known: New, Confirmed, Fixing, Fixed, Rejected\n"},
      {{"defect", "list", "DF-1"}, 1, "", "ruvelo: defect list takes no arguments\n"},
      {{"defect", "show"}, 1, "", "ruvelo: usage: ruvelo defect show <short ID|ID>\n"},
      {{"defect", "show", "DF-99"}, 3, "", "ruvelo: no defect matches \"DF-99\"\n"},
      {{"defect", "show", " df-99 "}, 3, "", "ruvelo: no defect matches \"df-99\"\n"},
      {{"defect", "show", "1234"}, 3, "", "ruvelo: no defect matches \"1234\"\n"},
      {{"test", "list", "--component", "nosuch"}, 3, "", "ruvelo: no component matches \"nosuch\"\n"},
      {{"test", "list", "--capability", "Auth"}, 3, "", "ruvelo: no capability matches \"Auth\"\n"},
      {{"test", "list", "auth"}, 1, "", "ruvelo: test list takes no arguments\n"},
      {{"test", "show"}, 1, "", "ruvelo: usage: ruvelo test show <test identifier|short ID|ID>\n"},
      // Test identifiers compare exactly.
      {{"test", "show", "EXAMPLE.COM/app/calc.TestSplitEvenly"},
       3,
       "",
       "ruvelo: no test case matches \"EXAMPLE.COM/app/calc.TestSplitEvenly\"\n"},
      {{"test", "show", "7e57"},
       1,
       "",
       "ruvelo: \"7e57\" matches several test cases: 7e57ca01 TestSplitEvenly (calc), 7e57ca02 TestAdd (calc)\n"},
  });
  // The two modes conflict before anything is asked of the service.
  mock().clearRequests();
  const Outcome both = ruvelo({"test", "list", "--automatic", "--manual"});
  // The conflict counts as a usage error, so it has the exit code of the other bad arguments.
  EXPECT_EQ(both.code, 1);
  EXPECT_EQ(both.err, "ruvelo: --automatic and --manual are mutually exclusive\n");
  EXPECT_EQ(requests().size(), 0u);
}

TEST_F(QualityReads, DefectDetailShowsDeletedLinksAsDeleted) {
  // The three defects cover different parts of the page. DF-5 has one link whose target is gone
  // and one that still resolves, so the kind of the lost item stays visible next to "(deleted)".
  // DF-3 has an environment, a milestone and assignees; the others lack these and their lines are
  // left out, whereas an empty comments section is kept with "_none_". A lower-case df-6 is
  // accepted, and the heading shows the identifier as stored.
  expectAll({
      {{"defect", "show", "DF-5"},
       0,
       "# Defect DF-5: Settle-up suggests paying yourself\n\n"
       "- **Criticality:** high\n- **Status:** New\n- **Priority:** 5\n- **Flags:** active\n"
       "- **ID:** 4d3a4b73-6776-5cdf-ad4b-c8e3e25e4949\n\n"
       "## Description\n\nWith two members owing each other, one suggestion pays the member to themselves.\n\n"
       "## Linked to\n\n- requirement: (deleted)\n- component: API server\n\n"
       "## Comments\n\n_none_\n"},
      {{"defect", "show", "df-6", "-o", "md"},
       0,
       "# Defect DF-6: Group name with emoji breaks the CSV export\n\n"
       "- **Criticality:** medium\n- **Status:** Rejected\n- **Priority:** 0\n- **Flags:** closed\n"
       "- **ID:** 5a3d6ef7-8a1e-5dc0-9a60-0fa602cdc85c\n\n"
       "## Description\n\nNot reproducible with UTF-8 output.\n\n"
       "## Linked to\n\n- test case: (deleted)\n\n"
       "## Comments\n\n_none_\n"},
      // A short ID resolves through the list of defects.
      {{"defect", "show", "632aa"},
       0,
       "# Defect DF-3: Sign-in link accepted after it expired\n\n"
       "- **Criticality:** critical\n- **Status:** Confirmed\n- **Priority:** 0\n- **Flags:** active\n"
       "- **Environment:** linux-amd64\n- **Milestone:** Security review\n- **Assignees:** bob, carol\n"
       "- **ID:** 632aa39c-41b1-53df-81a6-4284920c36c3\n\n"
       "## Description\n\nA link older than 15 minutes still signs the member in.\n\n"
       "## Linked to\n\n- requirement: FR-5 Sign in with an email link\n- test case: TestLogin/expired_link (auth)\n\n"
       "## Comments\n\n_none_\n"},
  });
  // The json view keeps the id of the deleted requirement along with the label, so a script can
  // still tell which item was linked.
  const Outcome json = ruvelo({"defect", "show", "DF-5", "-o", "json"});
  EXPECT_THAT(json.out, HasSubstr("    {\n      \"type\": \"requirement\",\n"
                                  "      \"id\": \"e31f0171-99a1-5750-8c0d-243faa2e4dfc\",\n"
                                  "      \"label\": \"(deleted)\"\n    },\n"));
  // Empty lists are written as [] and not omitted, so a reader of the json can rely on the keys.
  // The closing brace in the expected text also pins comments as the last field.
  EXPECT_THAT(json.out, HasSubstr("  \"assignees\": [],\n  \"comments\": []\n}\n"));
}

TEST_F(QualityReads, TestCaseLists) {
  // The ID column holds the first eight digits of the full ID. A manual case has no test
  // identifier, and a table shows a dash for a missing value. Filters combine: "data export" names
  // a capability, yet with --manual nothing is left. Searching LOGIN would also find the testLogin
  // case of LoginPageTest listed further down, so the limit of 2 really cuts the result.
  // Components and capabilities match by name whatever the case, and a capability also by its full
  // ID.
  expectAll({
      {{"test", "list", "--manual"},
       0,
       "ID        TITLE                                            MODE    TEST IDENTIFIER  CAPABILITY\n"
       "037a2bed  Invitation link opens the group on a phone       manual  -                -\n"
       "43f0808c  Amounts in de-DE show the sign after the number  manual  -                Currency display\n"},
      // Searched in titles and test identifiers ignoring case; limited in the service's order.
      {{"test", "list", "--search", "LOGIN", "--automatic", "--limit", "2", "-o", "md"},
       0,
       "| ID | Title | Mode | Test identifier | Capability |\n| --- | --- | --- | --- | --- |\n"
       "| b6ad6968 | TestLogin (auth) | automatic | example.com/app/auth.TestLogin | Authentication |\n"
       "| 798ea28b | TestLogin/expired_link (auth) | automatic | example.com/app/auth.TestLogin/expired_link | "
       "Authentication |\n"},
      {{"test", "list", "--component", "web APP"},
       0,
       "ID        TITLE                                            MODE       TEST IDENTIFIER"
       "                                CAPABILITY\n"
       "7efe72b4  testLogin (com.example.tally.web.LoginPageTest)  automatic  "
       "com.example.tally.web.LoginPageTest.testLogin  -\n"},
      {{"test", "list", "--capability", "878b76ac-0260-5d69-b98e-2c17ff9888a6", "--manual"},
       0,
       "ID        TITLE                                            MODE    TEST IDENTIFIER  CAPABILITY\n"
       "43f0808c  Amounts in de-DE show the sign after the number  manual  -                Currency display\n"},
      {{"test", "list", "--capability", "data export", "--manual"}, 0, "No matching test cases.\n"},
      {{"test", "list", "--search", "nothing", "-o", "md"}, 0, "_No matching test cases._\n"},
      {{"test", "list", "--search", "nothing", "-o", "json"}, 0, "[]\n"},
  });
}

TEST_F(QualityReads, TestCaseDetail) {
  // One expected text for both lookups below. The results table has a row for each campaign and
  // environment, so the Sprint 12 campaign appears twice, passed on one platform and failed on the
  // other. Defects, documents and comments that refer to the test case come after its own fields.
  const std::string evenly =
      "# Test case 7e57ca01: TestSplitEvenly (calc)\n\n"
      "- **Mode:** automatic\n- **Test identifier:** example.com/app/calc.TestSplitEvenly\n"
      "- **Capability:** Expense splitting\n- **Pyramid level:** Unit\n- **Environments:** linux-amd64, darwin-arm64\n"
      "- **ID:** 7e57ca01-5e0f-4b7a-9a1d-3c2f1e0d9b8a\n\n"
      "## Description\n\nEven splits hand out remainders cent by cent.\n\n"
      "## Covers\n\n- FR-1 Split an expense evenly\n\n"
      "## Results\n\n| Campaign | Campaign status | Environment | Result | Executed |\n| --- | --- | --- | --- | --- "
      "|\n"
      "| Release 0.9 regression | closed | linux-amd64 | passed | 2025-04-10T09:00:00Z |\n"
      "| Sprint 12 regression | active | linux-amd64 | passed | 2025-05-13T10:00:00Z |\n"
      "| Sprint 12 regression | active | darwin-arm64 | failed | 2025-05-13T10:00:00Z |\n\n"
      "## Defects\n\n| ID | Title | Criticality | Status | Prio | Flags |\n| --- | --- | --- | --- | --- | --- |\n"
      "| DF-1 | Rounding error when splitting 10.00 three ways on macOS | high | Fixing | 1 | active |\n\n"
      "## Documents\n\n- DOC-1 Split algorithm\n\n"
      "## Comments\n\n**bob** (2025-04-30T17:05:00Z):\n\nCovers three and seven members.\n";
  // The test identifier and the short ID must lead to the same page. The first row gives no
  // format, which shows that md is the default for a single test case.
  expectAll({{{"test", "show", "example.com/app/calc.TestSplitEvenly"}, 0, evenly},
             {{"test", "show", "7e57ca01", "-o", "md"}, 0, evenly}});

  // A result recorded in an environment deleted since keeps its stored name.
  EXPECT_THAT(
      ruvelo({"test", "show", "741f7011"}).out,
      HasSubstr("| Release 0.9 regression | closed | - | passed | 2025-04-10T09:00:00Z |\n"
                "| Release 0.9 regression | closed | windows-x86 (deleted) | passed | 2025-04-10T09:30:00Z |\n"));
  // The json carries the same marked name as the md table, so the deletion is visible there too.
  const Outcome json = ruvelo({"test", "show", "741f7011", "-o", "json"});
  EXPECT_THAT(json.out, HasSubstr("      \"environment\": \"windows-x86 (deleted)\",\n"));
  // A requirement covered through its definition of done says so after its title. The next test
  // reads this same test case again with that requirement gone.
  EXPECT_THAT(ruvelo({"test", "show", "7e57ca02"}).out,
              HasSubstr("## Covers\n\n- NFR-2 Money amounts are exact (definition of done)\n\n"));
}

TEST_F(QualityReads, CoveredRequirementDeletedMeanwhile) {
  // The fault answers for the one requirement that test case 7e57ca02 covers, as if it had been
  // deleted after the link was read. Times is 2 because two commands follow and each asks for the
  // requirement once; with 1, the json run would get the real requirement.
  mock().fault({.Method = "GET",
                .Path = productPath("/requirements/b24826a0-1233-5c63-a060-6bb021242fe4"),
                .Times = 2,
                .Status = 404,
                .Body = R"({"error":{"code":"not_found","message":"requirement not found"}})"});
  EXPECT_THAT(ruvelo({"test", "show", "7e57ca02"}).out, HasSubstr("## Covers\n\n- (deleted) (definition of done)\n\n"));
  const Outcome json = ruvelo({"test", "show", "7e57ca02", "-o", "json"});
  // A covered requirement that cannot be found does not fail the command; the rest of the test
  // case is still shown.
  EXPECT_EQ(json.code, 0);
  // The id and the link type come from the link itself, so they survive although the requirement
  // could not be read.
  EXPECT_THAT(json.out,
              HasSubstr("  \"requirements\": [\n    {\n      \"id\": \"b24826a0-1233-5c63-a060-6bb021242fe4\",\n"
                        "      \"title\": \"\",\n      \"link_type\": \"definition_of_done\"\n    }\n  ],\n"));
}

TEST_F(QualityReads, JSONFollowsTheDeclaredFields) {
  // Each row compares the json of a command with the fields declared for the given type, which
  // catches a field that is added or renamed on one side alone. The items are picked for their
  // variety: DF-3 has its optional fields set, DF-5 has a deleted link and no assignees, 741f7011
  // has a result from a deleted environment, and 037a2bed is a manual case without a test
  // identifier.
  expectShapes({
      {{"defect", "list"}, ShapeMismatch<std::vector<ops::DefectSummary>>},
      {{"defect", "show", "DF-3"}, ShapeMismatch<ops::DefectDetail>},
      {{"defect", "show", "DF-5"}, ShapeMismatch<ops::DefectDetail>},
      {{"test", "list"}, ShapeMismatch<std::vector<ops::TestCaseSummary>>},
      {{"test", "show", "7e57ca01"}, ShapeMismatch<ops::TestCaseDetail>},
      {{"test", "show", "741f7011"}, ShapeMismatch<ops::TestCaseDetail>},
      {{"test", "show", "037a2bed"}, ShapeMismatch<ops::TestCaseDetail>},
  });
}

}  // namespace
