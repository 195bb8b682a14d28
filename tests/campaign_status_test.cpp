// campaign status through the real binary against the mock service, in
// table, md and json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/ops/campaign_views.h"
#include "support/json_shape.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// Runs the campaign commands as a user would and compares exit code, standard output and standard
// error with fixed texts. The expectations lean on the three campaigns the mock service holds: one
// closed, one active, one planned. Where a test needs other data, it replaces a response with a
// fault before running the command, or turns to a product without campaigns. The JSON output is
// also compared with the declared view types, and the recorded requests show what a command
// fetches.
class CampaignStatus : public MockProductTest {};

// Shared by the run without -o and the one with md, which must print the same text. The counts add
// up to the total, 2 + 3 + 1 + 1 + 3 + 1 = 11. The table holds the 3 failed, 1 blocked and 1
// retest results, so 5 rows; passed, pending and skipped results get none.
const std::string kSprint12Markdown =
    "# Campaign: Sprint 12 regression\n\n"
    "- **Status:** active\n- **Verdict:** failing\n- **Planned:** 2025-05-12\n"
    "- **Results:** 11 total — 2 passed, 3 failed, 1 blocked, 1 retest, 3 pending, 1 skipped\n\n"
    "## Needs attention\n\n"
    "| Test case | Test identifier | Environment | Result | Defect |\n| --- | --- | --- | --- | --- |\n"
    "| TestSplitEvenly (calc) | example.com/app/calc.TestSplitEvenly | darwin-arm64 | failed | DF-1 |\n"
    "| TestBalance (ledger) | example.com/app/ledger.TestBalance | - | retest | - |\n"
    "| TestLogin/expired_link (auth) | example.com/app/auth.TestLogin/expired_link | linux-amd64 | failed | DF-3 |\n"
    "| testLogin (com.example.tally.web.LoginPageTest) | com.example.tally.web.LoginPageTest.testLogin | "
    "browser-chrome | blocked | - |\n"
    "| Old currency formatting (deleted) | - | windows-x86 (deleted) | failed | - |\n";

TEST_F(CampaignStatus, ActiveOrNamedCampaign) {
  // Words after status pick the campaign, by name or by the start of its id as with 70424582;
  // without them the active one is taken. Counts of zero are left out, so a campaign without
  // results shows a bare dash. An unknown name exits with 3 and lists the known ones.
  expectAll({
      {{"campaign", "status"}, 0, kSprint12Markdown},
      {{"campaign", "status", "-o", "md"}, 0, kSprint12Markdown},
      // A name of several words needs no quoting, and its case does not matter.
      {{"campaign", "status", "release", "0.9", "REGRESSION"},
       0,
       "# Campaign: Release 0.9 regression\n\n"
       "- **Status:** closed\n- **Verdict:** passing\n- **Planned:** 2025-04-01 – 2025-04-15\n"
       "- **Results:** 5 total — 5 passed\n\n"
       "## Needs attention\n\n_none_\n"},
      {{"campaign", "status", "70424582", "-o", "md"},
       0,
       "# Campaign: Beta acceptance\n\n"
       "- **Status:** planned\n- **Verdict:** not_started\n- **Planned:** 2025-06-16 – 2025-06-27\n"
       "- **Results:** 0 total — -\n\n"
       "## Needs attention\n\n_none_\n"},
      {{"campaign", "status", "nosuch"}, 3, "", "ruvelo: no campaign matches \"nosuch\"; known: Release 0.9 regression, Sprint 12 regression, Beta acceptance\n"},
  });

  // Comparing the whole document shows that an empty campaign keeps its total and an empty counts
  // object, and has no list of results at all.
  const Outcome beta = ruvelo({"campaign", "status", "Beta acceptance", "-o", "json"});
  EXPECT_EQ(beta.out,
            "{\n  \"campaign\": {\n    \"id\": \"70424582-27e3-5bba-8715-583634ca3d79\",\n"
            "    \"name\": \"Beta acceptance\",\n    \"status\": \"planned\",\n"
            "    \"starts_at\": \"2025-06-16T00:00:00Z\",\n    \"ends_at\": \"2025-06-27T00:00:00Z\",\n"
            "    \"verdict\": \"not_started\",\n    \"total\": 0,\n    \"counts\": {}\n  }\n}\n");
  const Outcome active = ruvelo({"campaign", "status", "-o", "json"});
  // The JSON counts begin with blocked and failed, while the Markdown line begins with passed.
  EXPECT_THAT(active.out, HasSubstr("    \"counts\": {\n      \"blocked\": 1,\n      \"failed\": 3,\n"));
  // A result whose test case was deleted keeps the stored title, marked.
  EXPECT_THAT(active.out, HasSubstr("        \"test_case\": {\n          \"id\": \"\",\n"
                                    "          \"title\": \"Old currency formatting (deleted)\"\n        },\n"));
}

TEST_F(CampaignStatus, ListNamesEveryCampaignAndTheActiveOne) {
  expectAll({
      {{"campaign", "list"},
       0,
       "NAME                    STATUS   ACTIVE  STARTS      ENDS\n"
       "Release 0.9 regression  closed   no      2025-04-01  2025-04-15\n"
       "Sprint 12 regression    active   yes     2025-05-12  -\n"
       "Beta acceptance         planned  no      2025-06-16  2025-06-27\n"},
      {{"campaign", "list", "-o", "md"},
       0,
       "| Name | Status | Active | Starts | Ends |\n| --- | --- | --- | --- | --- |\n"
       "| Release 0.9 regression | closed | no | 2025-04-01 | 2025-04-15 |\n"
       "| Sprint 12 regression | active | yes | 2025-05-12 | - |\n"
       "| Beta acceptance | planned | no | 2025-06-16 | 2025-06-27 |\n"},
      {{"campaign", "list", "extra"}, 1, "", "ruvelo: campaign list takes no arguments\n"},
  });
  // Sprint 12 has no end date: the closing brace right after starts_at shows that ends_at is left
  // out, where the table prints a dash.
  const Outcome json = ruvelo({"campaign", "list", "-o", "json"});
  EXPECT_THAT(json.out, HasSubstr("  {\n    \"id\": \"35f4e01a-77ee-50a6-8c6f-4b185e9a12b8\",\n"
                                  "    \"name\": \"Sprint 12 regression\",\n    \"status\": \"active\",\n"
                                  "    \"active\": true,\n    \"starts_at\": \"2025-05-12T00:00:00Z\"\n  },\n"));
  expectShapes({{{"campaign", "list"}, ShapeMismatch<std::vector<ops::CampaignSummary>>}});
  EXPECT_EQ(ruvelo({"campaign", "list"}, kLegacyProduct).out, "No testing campaigns.\n");
}

TEST_F(CampaignStatus, NoActiveCampaignIsNoFailure) {
  for (const char* format : {"table", "md"}) {
    const Outcome o = ruvelo({"campaign", "status", "-o", format}, kLegacyProduct);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "no testing campaign is active\n");
  }
  // The campaign key stays, as null, so a reader of the JSON can test it without parsing the
  // message.
  const Outcome json = ruvelo({"campaign", "status", "-o", "json"}, kLegacyProduct);
  EXPECT_EQ(json.code, 0);
  EXPECT_EQ(json.out, "{\n  \"campaign\": null,\n  \"message\": \"no testing campaign is active\"\n}\n");
}

TEST_F(CampaignStatus, DefectMissingFromTheListShowsItsShortID) {
  // The results still refer to the defect, but the empty list has no entry for it. The cell that
  // reads DF-1 with the usual data then falls back to 24562b90, and the row is still printed.
  mock().fault({.Method = "GET", .Path = productPath("/defects"), .Status = 200, .Body = R"({"data":[]})"});
  EXPECT_THAT(ruvelo({"campaign", "status"}).out,
              HasSubstr("| TestSplitEvenly (calc) | example.com/app/calc.TestSplitEvenly | darwin-arm64 | failed | "
                        "24562b90 |\n"));
}

TEST_F(CampaignStatus, AmbiguousName) {
  // The two names differ in case alone, so nightly matches both. That c1 is active does not settle
  // it: the command exits with 1, not with the 3 of an unknown name.
  mock().fault({.Method = "GET",
                .Path = productPath("/campaigns"),
                .Status = 200,
                .Body = R"({"data":[{"id":"c1","name":"Nightly","status":"active"},)"
                        R"({"id":"c2","name":"NIGHTLY","status":"planned"}]})"});
  const Outcome o = ruvelo({"campaign", "status", "nightly"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: \"nightly\" matches several campaigns: Nightly, NIGHTLY\n");
}

TEST_F(CampaignStatus, EachListIsFetchedOnce) {
  mock().clearRequests();
  ASSERT_EQ(ruvelo({"campaign", "status"}).code, 0);
  const std::string campaign = "/P/campaigns/35f4e01a-77ee-50a6-8c6f-4b185e9a12b8";
  // The order of the requests is free, but one made twice would be an extra element and fail the
  // match.
  EXPECT_THAT(requests(), UnorderedElementsAre("GET /P/campaigns", "GET " + campaign + "/progress",
                                               "GET " + campaign + "/results", "GET /P/runtime-environments",
                                               "GET /P/test-cases", "GET /P/defects"));
  // Without results needing attention neither test cases nor defects are asked for.
  mock().clearRequests();
  ASSERT_EQ(ruvelo({"campaign", "status", "Beta acceptance"}).code, 0);
  const std::string beta = "/P/campaigns/70424582-27e3-5bba-8715-583634ca3d79";
  EXPECT_THAT(requests(), UnorderedElementsAre("GET /P/campaigns", "GET " + beta + "/progress",
                                               "GET " + beta + "/results", "GET /P/runtime-environments"));
}

TEST_F(CampaignStatus, JSONFollowsTheDeclaredFields) {
  // The first campaign has rows needing attention and the second has none, so a filled and an
  // empty list are both compared with the type.
  expectShapes({
      {{"campaign", "status"}, ShapeMismatch<ops::CampaignStatusView>},
      {{"campaign", "status", "Release 0.9 regression"}, ShapeMismatch<ops::CampaignStatusView>},
  });
}

}  // namespace
