// The structure, capabilities and the product briefing through the real
// binary against the mock service, in table, md and json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "cli/ops/structure_views.h"
#include "support/json_shape.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::Not;

// Adds nothing to MockProductTest, whose helpers the tests below use; it only gives the suite its
// own name.
class StructureReads : public MockProductTest {};

// Shared by the list test and the briefing test, so the two commands must print the tree
// identically. A component without capabilities is a lone line, and the product-level group comes
// last.
const std::string kTree =
    "- **API server** — The Go service behind every client: REST API, ledger and settlement engine.\n"
    "  - Expense splitting — Dividing an expense among group members: evenly, by shares or by exact amounts.\n"
    "  - Balances and settlements — Who owes whom, and the fewest payments that settle a group.\n"
    "  - Authentication — Sign-in by email link; sessions.\n"
    "- **Web app** — The browser client.\n"
    "  - Group management — Creating groups and inviting members.\n"
    "  - Currency display — Amounts shown in the reader's locale.\n"
    "- **Mobile app** — iOS and Android clients (not started).\n"
    "- **Product level**\n"
    "  - Data export — Getting a group's data out as CSV.\n";

// Both list commands print the whole tree, so every expected text here is checked for one and then
// for the other.
TEST_F(StructureReads, ComponentAndCapabilityTree) {
  // One row stands for one capability, with the component's name repeated. Mobile app has no
  // capability and still gets a row, with a dash, so three components and six capabilities give 3
  // + 2 + 1 + 1 = 7 rows. The first column is as wide as "(product level)", 15 characters, plus
  // two spaces.
  const std::string table =
      "COMPONENT        CAPABILITY\n"
      "API server       Expense splitting\n"
      "API server       Balances and settlements\n"
      "API server       Authentication\n"
      "Web app          Group management\n"
      "Web app          Currency display\n"
      "Mobile app       -\n"
      "(product level)  Data export\n";
  // A row holds the arguments, the exit code, the standard output and, where given, the standard
  // error. The refused call must leave standard output empty.
  expectAll({
      {{"component", "list"}, 0, table},
      {{"capability", "list"}, 0, table},
      {{"component", "list", "-o", "md"}, 0, kTree},
      {{"capability", "list", "-o", "md"}, 0, kTree},
      {{"component", "list", "x"}, 1, "", "ruvelo: component list takes no arguments\n"},
  });
  // An empty product.
  const Outcome empty = ruvelo({"component", "list"}, kLegacyProduct);
  // An empty product gets a sentence instead of a table with only its header.
  EXPECT_EQ(empty.out, "No components or capabilities defined.\n");
  EXPECT_EQ(ruvelo({"component", "list", "-o", "md"}, kLegacyProduct).out,
            "_No components or capabilities defined._\n");
  // JSON keeps both keys with empty arrays, so a reader of the output finds the same fields
  // whether or not the product has a structure.
  EXPECT_EQ(ruvelo({"component", "list", "-o", "json"}, kLegacyProduct).out,
            "{\n  \"components\": [],\n  \"product_level_capabilities\": []\n}\n");
}

// A component_id that matches no component must not make the capability disappear from the
// listing.
TEST_F(StructureReads, CapabilityOfADeletedComponentIsProductLevel) {
  // The answer replaces the capability list for the two runs below. The \n in the raw string is a
  // JSON escape, so the description the program decodes contains a real line break.
  mock().fault({.Method = "GET",
                .Path = productPath("/capabilities"),
                .Times = 2,
                .Status = 200,
                .Body = R"({"data":[{"id":"cap-1","component_id":"gone","name":"Orphan","description":"Left\nbehind"}]})"});
  // The component column shows "(product level)", not the dangling ID "gone".
  EXPECT_THAT(ruvelo({"capability", "list"}).out, HasSubstr("(product level)  Orphan\n"));
  // Mobile app is directly followed by the product-level group, so the orphan was not attached to
  // the last component. The line break in the description became a space, which keeps the list
  // item on one line.
  EXPECT_THAT(ruvelo({"capability", "list", "-o", "md"}).out,
              HasSubstr("- **Mobile app** — iOS and Android clients (not started).\n"
                        "- **Product level**\n  - Orphan — Left behind\n"));
}

TEST_F(StructureReads, CapabilityDetail) {
  // The expected text stops at the requirements heading. Everything up to there must match
  // exactly, while the tables after it are checked by single rows.
  const std::string login =
      "# Capability: Authentication\n\n"
      "- **Component:** API server\n- **ID:** 288f8db9-56df-5d79-92c6-378de4ddd759\n\n"
      "## Description\n\nSign-in by email link; sessions.\n\n"
      "## Requirements\n\n";
  // The words of a name may come as separate arguments and in another case: "balances AND
  // settlements" finds "Balances and settlements".
  const Outcome byName = ruvelo({"capability", "show", "balances", "AND", "settlements"});
  EXPECT_EQ(byName.code, 0) << byName.err;
  EXPECT_THAT(byName.out, HasSubstr("# Capability: Balances and settlements\n\n- **Component:** API server\n"));
  // The beginning of an ID is enough to select a capability: 288f finds
  // 288f8db9-56df-5d79-92c6-378de4ddd759.
  const Outcome md = ruvelo({"capability", "show", "288f", "-o", "md"});
  EXPECT_EQ(md.code, 0) << md.err;
  // Cutting the output to the length of the expected text compares only its start. Output that is
  // too short fails the comparison and does not throw.
  EXPECT_EQ(md.out.substr(0, login.size()), login);
  EXPECT_THAT(md.out, HasSubstr("| FR-5 | requirement | Sign in with an email link |"));
  EXPECT_THAT(md.out, HasSubstr("## Test cases\n\n| ID | Title | Mode | Test identifier | Capability |\n"));
  EXPECT_THAT(md.out, HasSubstr("| b6ad6968 | TestLogin (auth) | automatic | example.com/app/auth.TestLogin | "
                                "Authentication |\n"));
  // A product-level capability has no Component line.
  EXPECT_THAT(ruvelo({"capability", "show", "Data export"}).out,
              HasSubstr("# Capability: Data export\n\n- **ID:** 0b037b49-b23a-53c8-b760-f51bffb0e5cc\n\n"));
  // Wrong usage exits with 1 and an unmatched name with 3. The message quotes the two words joined
  // by a space.
  expectAll({
      {{"capability", "show"}, 1, "", "ruvelo: usage: ruvelo capability show <name|ID>\n"},
      {{"capability", "show", "Login", "Flow"}, 3, "", "ruvelo: no capability matches \"Login Flow\"\n"},
  });
}

// One linked requirement that answers 404 must not fail the whole command; it is left out and the
// exit code stays 0.
TEST_F(StructureReads, CapabilityDetailSkipsDeletedRequirements) {
  // Expense splitting links FR-1, FR-2 and NFR-2; FR-2 is gone meanwhile.
  mock().fault({.Method = "GET",
                .Path = productPath("/requirements/f51fe438-80ae-5b07-874b-05cdd653c79f"),
                .Status = 404,
                .Body = R"({"error":{"code":"not_found","message":"requirement not found"}})"});
  const Outcome o = ruvelo({"capability", "show", "Expense splitting", "-o", "json"});
  EXPECT_EQ(o.code, 0) << o.err;
  // The quotes belong to the match: the closing one keeps FR-1 from matching FR-12, and in the
  // next check the opening one keeps the linked NFR-2 from passing for FR-2.
  EXPECT_THAT(o.out, HasSubstr("\"identifier\": \"FR-1\""));
  EXPECT_THAT(o.out, Not(HasSubstr("\"identifier\": \"FR-2\"")));
}

// Checks the briefing section by section for a full product, then for one where the optional parts
// are absent.
TEST_F(StructureReads, ContextBriefing) {
  const Outcome md = ruvelo({"context", "-o", "md"});
  ASSERT_EQ(md.code, 0) << md.err;
  // Markdown is what context prints when no format is given.
  EXPECT_EQ(ruvelo({"context"}).out, md.out);
  EXPECT_THAT(md.out, HasSubstr("# Product: Tally\n\nTally splits shared expenses between friends"));
  EXPECT_THAT(md.out, HasSubstr("- **Workflow mode:** kanban\n- **Estimation:** story_points\n"
                                "- **Statuses (board order):** Backlog → Ready → In Progress → In Review → Done → "
                                "Won't Do\n- **Product ID:** 3f2a9c4e-7b1d-4e8a-9c6f-2d5b8e1a4c70\n\n"));
  // The tree must fill the section exactly, with one blank line before the next heading.
  EXPECT_THAT(md.out, HasSubstr("## Structure (components → capabilities)\n\n" + kTree + "\n## Constraints\n\n"));
  EXPECT_THAT(md.out, HasSubstr("## Current work\n\n- **Active sprint:** Sprint 12 (2025-05-05 – 2025-05-18)\n"));
  // The total is the sum of the states listed after it: 2 + 3 + 1 + 1 + 3 + 1 = 11.
  EXPECT_THAT(md.out, HasSubstr("## Testing\n\n- **Active campaign:** Sprint 12 regression\n- **Status:** active\n"
                                "- **Verdict:** failing\n- **Planned:** 2025-05-12\n"
                                "- **Results:** 11 total — 2 passed, 3 failed, 1 blocked, 1 retest, 3 pending, 1 "
                                "skipped\n\n## Next steps\n\n"));
  EXPECT_THAT(md.out, HasSubstr("- `ruvelo constraint show <ID>`, `ruvelo capability show <name>`, "
                                "`ruvelo test show <test identifier>`\n"));

  // A product without structure, constraints, sprint or campaign.
  const Outcome legacy = ruvelo({"context"}, kLegacyProduct);
  ASSERT_EQ(legacy.code, 0) << legacy.err;
  // Missing parts are shown in different ways: structure and constraints say that they are empty,
  // while the sprint line is dropped, so the section starts with the backlog. The match ends
  // before the backlog's value.
  EXPECT_THAT(legacy.out, HasSubstr("## Structure (components → capabilities)\n\n"
                                    "_No components or capabilities defined._\n\n## Constraints\n\n_none_\n\n"
                                    "## Current work\n\n- **Open backlog:** "));
  EXPECT_THAT(legacy.out, HasSubstr("## Testing\n\nNo testing campaign is active.\n\n"));
  const Outcome legacyJSON = ruvelo({"context", "-o", "json"}, kLegacyProduct);
  // In JSON an absent sprint or campaign has no key at all, whereas the empty constraints remain
  // as an array.
  EXPECT_THAT(legacyJSON.out, Not(HasSubstr("\"active_sprint\"")));
  EXPECT_THAT(legacyJSON.out, Not(HasSubstr("\"active_campaign\"")));
  EXPECT_THAT(legacyJSON.out, HasSubstr("  \"constraints\": [],\n"));

  expectAll({{{"context", "now"}, 1, "", "ruvelo: context takes no arguments\n"}});
}

TEST_F(StructureReads, ContextFetchesEachListOnce) {
  mock().clearRequests();
  ASSERT_EQ(ruvelo({"context"}).code, 0);
  const std::vector<std::string> sent = requests();
  // The set drops repeats, so its size falls below the number of requests as soon as one is sent
  // twice.
  const std::set<std::string> distinct(sent.begin(), sent.end());
  EXPECT_EQ(distinct.size(), sent.size()) << ::testing::PrintToString(sent);
  // Without this loop the size check would also pass for a briefing that skipped a list. A set
  // counts 0 or 1, so a count of 0 means the list was never requested.
  for (const char* list : {"GET /P/requirements", "GET /P/constraints", "GET /P/defects", "GET /P/components",
                           "GET /P/capabilities", "GET /P/sprints", "GET /P/campaigns"}) {
    EXPECT_EQ(distinct.count(list), 1u) << list << " in " << ::testing::PrintToString(sent);
  }
}

TEST_F(StructureReads, JSONFollowsTheDeclaredFields) {
  // Authentication belongs to a component and Data export does not, so the detail is checked in
  // both forms.
  expectShapes({
      {{"component", "list"}, ShapeMismatch<ops::Structure>},
      {{"capability", "show", "Authentication"}, ShapeMismatch<ops::CapabilityDetail>},
      {{"capability", "show", "Data export"}, ShapeMismatch<ops::CapabilityDetail>},
      {{"context"}, ShapeMismatch<ops::ContextView>},
  });
}

}  // namespace
