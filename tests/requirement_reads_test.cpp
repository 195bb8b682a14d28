// Requirements, tasks and constraints read through the real binary from
// the mock service, in table, md and json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/ops/requirement_views.h"
#include "support/json_shape.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

// Adds nothing to MockProductTest but its own suite name; the mock service and the helpers ruvelo,
// requests and expectAll come from there.
class RequirementReads : public MockProductTest {};

// The table form of an empty result. With -o md the sentence is set between underscores, and with
// -o json the output is an empty array, so scripts can still parse it.
const char* const kNoMatch = "No matching requirements or tasks.\n";

// Each row gives the arguments, the exit code and the exact output. In the first, limiting before
// filtering would take FR-1 to FR-3 and then drop the closed FR-1, leaving two rows instead of
// three. Filters combine, so a row has to pass all of them: SC-1 is violated and SC-2 mentions
// passwords, and asking for both finds nothing.
TEST_F(RequirementReads, ListsFilterBeforeTheyLimit) {
  expectAll({
      // FR-1 is closed: it is skipped and does not count against the limit.
      {{"req", "list", "--open", "--limit", "3", "-o", "md"},
       0,
       "| ID | Kind | Title | Status | Prio | Flags |\n| --- | --- | --- | --- | --- | --- |\n"
       "| FR-2 | requirement | Split by shares or exact amounts | In Progress | 3 | active |\n"
       "| FR-3 | requirement | Multi-currency expenses | Backlog | 2 | coarse |\n"
       "| FR-4 | requirement | Settle-up suggestions | Ready | 2 | active |\n"},
      // The search text is found in identifiers too, ignoring case.
      {{"req", "list", "--search", "fr-1"},
       0,
       "ID     KIND         TITLE                                         STATUS  PRIO  FLAGS\n"
       "FR-1   requirement  Split an expense evenly                       Done    3     active,closed\n"
       "NFR-1  requirement  Balances in under 100 ms for 10,000 expenses  Ready   2     active\n"},
      {{"task", "list", "--sprint", "CURRENT"},
       0,
       "ID    KIND  TITLE                            STATUS       PRIO  FLAGS\n"
       "MT-2  task  Share-based split                In Progress  0     active\n"
       "MT-3  task  Validate exact amounts           Ready        0     active\n"
       "SP-1  task  Compare exchange-rate providers  In Progress  0     active\n"},
      {{"req", "list", "--coarse", "--kind", "requirement", "--limit", "2"},
       0,
       "ID    KIND         TITLE                         STATUS   PRIO  FLAGS\n"
       "FR-3  requirement  Multi-currency expenses       Backlog  2     coarse\n"
       "FR-6  requirement  Export a group ledger as CSV  Backlog  1     coarse\n"},
      {{"req", "list", "--active", "--coarse"}, 0, kNoMatch},
      {{"req", "list", "--search", "nothing", "-o", "md"}, 0, "_No matching requirements or tasks._\n"},
      {{"task", "list", "--search", "nothing", "-o", "json"}, 0, "[]\n"},
      {{"constraint", "list"},
       0,
       "ID    TITLE                                                  CATEGORY         COMPLIANCE    PRIO\n"
       "AC-1  Money is stored as integer minor units                 Architecture     met           3\n"
       "AC-2  The public API is versioned below /api/v1              Architecture     met           2\n"
       "SC-1  Sessions expire after 30 days                          Security         violated      3\n"
       "SC-2  No passwords are stored                                Security         met           2\n"
       "UX-1  Every destructive action can be undone for 10 seconds  User experience  not_assessed  1\n"},
      {{"constraint", "list", "--category", "security", "--compliance", "met", "-o", "md"},
       0,
       "| ID | Title | Category | Compliance | Prio |\n| --- | --- | --- | --- | --- |\n"
       "| SC-2 | No passwords are stored | Security | met | 2 |\n"},
      {{"constraint", "list", "--search", "sc-", "--limit", "1"},
       0,
       "ID    TITLE                          CATEGORY  COMPLIANCE  PRIO\n"
       "SC-1  Sessions expire after 30 days  Security  violated    3\n"},
      {{"constraint", "list", "--compliance", "violated", "--search", "passwords"}, 0, "No matching constraints.\n"},
      {{"constraint", "list", "--search", "nothing", "-o", "md"}, 0, "_No matching constraints._\n"},
      {{"constraint", "list", "--search", "nothing", "-o", "json"}, 0, "[]\n"},
  });
}

TEST_F(RequirementReads, TheServiceFiltersByKindCategoryStatusAndSprint) {
  // Forgets earlier requests, so that the last one and the count below belong to this command
  // alone.
  mock().clearRequests();
  // Category, status and sprint are given by name, in any case for the first two, and reach the
  // service as IDs. The kind is sent as it is.
  ASSERT_EQ(
      ruvelo({"req", "list", "--kind", "task", "--category", "mt", "--status", "ready", "--sprint", "Sprint 12"}).code,
      0);
  // The filters' lists go out together; the list, which needs their IDs, after them.
  EXPECT_EQ(requests().back(),
            "GET /P/requirements?category_id=5a41f036-85ae-5db8-8a5f-c612d995685a&kind=task"
            "&sprint_id=2281fe9d-a10a-5902-b7d5-e0713ae8e1d2&status_id=cd221ab2-f33d-5725-a855-1d1bb070e30f");
  // Six requests come before the list itself; a lookup made twice would raise the count.
  EXPECT_EQ(requests().size(), 7u);

  // Filters resolve in order before anything is listed: the first bad one is reported.
  mock().clearRequests();
  // Both filters are wrong, so the message shows which is resolved first. Were the order changed,
  // the sprint would be reported instead, with exit code 3.
  const Outcome bad = ruvelo({"req", "list", "--status", "nosuch", "--sprint", "nosuch"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err,
            "ruvelo: unknown status \"nosuch\"; known: Backlog, Ready, In Progress, In Review, Done, Won't Do\n");
  // The slash in the pattern matters: it matches the path of the list, but not a lookup such as
  // /categories?entity_type=requirement.
  for (const std::string& r : requests()) EXPECT_THAT(r, Not(HasSubstr("/requirements"))) << r;
}

// Exit code 1 stands for a wrong command line or filter value, 3 for a name that matches nothing.
// Asking for the current sprint when none is active gives 1. Kinds and compliance states have to
// be written exactly, so "Task" and "MET" are refused, while names of statuses and categories are
// matched in any case.
TEST_F(RequirementReads, BadFiltersAndUnknownItems) {
  expectAll({
      {{"req", "list", "--kind", "Task"}, 1, "", "ruvelo: unknown kind \"Task\" (want requirement or task)\n"},
      {{"req", "list", "--sprint", "Sprint 99"}, 3, "", "ruvelo: no sprint matches \"Sprint 99\"\n"},
      {{"req", "list", "--sprint", "current", "--product", kLegacyProduct}, 1, "", "ruvelo: no sprint is active\n"},
      {{"req", "list", "FR-1"}, 1, "", "ruvelo: req list takes no arguments\n"},
      {{"constraint", "list", "--compliance", "MET"},
       1,
       "",
       "ruvelo: unknown compliance state \"MET\" (want not_assessed, met or violated)\n"},
      {{"constraint", "list", "all"}, 1, "", "ruvelo: constraint list takes no arguments\n"},
      {{"req", "show"}, 1, "", "ruvelo: usage: ruvelo req show <identifier|ID>\n"},
      {{"task", "show", "MT-1", "MT-2"}, 1, "", "ruvelo: usage: ruvelo task show <identifier|ID>\n"},
      {{"constraint", "show"}, 1, "", "ruvelo: usage: ruvelo constraint show <identifier|ID>\n"},
      {{"req", "show", "FR-99"}, 3, "", "ruvelo: no requirement or task matches \"FR-99\"\n"},
      {{"task", "show", "MT-99"}, 3, "", "ruvelo: no requirement or task matches \"MT-99\"\n"},
      // A requirement is no task.
      {{"task", "show", "FR-1"}, 3, "", "ruvelo: no task matches \"FR-1\"\n"},
      {{"constraint", "show", "AC-9"}, 3, "", "ruvelo: no constraint matches \"AC-9\"\n"},
  });
  // Only the categories of requirements and tasks are offered.
  const Outcome category = ruvelo({"req", "list", "--category", "AC"});
  // The categories the message offers come from the service, so the checks look for a few of them
  // instead of comparing the whole text.
  EXPECT_EQ(category.code, 1);
  EXPECT_THAT(category.err, HasSubstr("ruvelo: unknown category \"AC\"; known: "));
  EXPECT_THAT(category.err, HasSubstr("FR (Functional requirement)"));
  EXPECT_THAT(category.err, HasSubstr("SP (Spike)"));
  // Architecture is a category of constraints; offering it here would suggest a filter that could
  // match no requirement or task.
  EXPECT_THAT(category.err, Not(HasSubstr("Architecture")));
  // The same rule the other way round: FR is known for requirements, yet constraint list refuses
  // it and offers its own categories.
  const Outcome constraintCategory = ruvelo({"constraint", "list", "--category", "FR"});
  EXPECT_EQ(constraintCategory.code, 1);
  EXPECT_THAT(constraintCategory.err, HasSubstr("UX (User experience)"));
}

// Expected for both the default format and -o md. A bullet without a value is left out: FR-1 has
// no line for assignees or sprint, while FR-7 and MT-2 show theirs. The comment's author has no
// name to show and appears as "deleted user".
const char* const kFR1Markdown =
    "# FR-1 Split an expense evenly\n\n"
    "- **Kind:** requirement\n- **Category:** Functional requirement\n- **Status:** Done\n- **Priority:** 3\n"
    "- **Flags:** active,closed\n- **Estimation:** 3\n- **Milestone:** Beta\n"
    "- **ID:** 504fa79f-5717-5144-8160-619591a2b6c1\n\n"
    "## Description\n\n"
    "A member records an expense and Tally divides it **evenly** among the members who shared it.\n\n"
    "Remainders of a cent go to the payer first, then to members in join order.\n\n"
    "## Definition of done\n\n"
    "- Splits of 10.00 among three members give 3.34, 3.33, 3.33\n- The sum of the parts always equals the total\n\n"
    "## Children\n\n| ID | Kind | Title | Status | Prio | Flags |\n| --- | --- | --- | --- | --- | --- |\n"
    "| MT-1 | task | Implement even split in the calc package | Done | 0 | active,closed |\n\n"
    "## Capabilities\n\n- Expense splitting\n\n"
    "## Test cases\n\n| ID | Title | Mode | Test identifier | Capability |\n| --- | --- | --- | --- | --- |\n"
    "| 7e57ca01 | TestSplitEvenly (calc) | automatic | example.com/app/calc.TestSplitEvenly | Expense splitting |\n\n"
    "## Defects\n\n| ID | Title | Criticality | Status | Prio | Flags |\n| --- | --- | --- | --- | --- | --- |\n"
    "| DF-1 | Rounding error when splitting 10.00 three ways on macOS | high | Fixing | 1 | active |\n\n"
    "## Documents\n\n- DOC-1 Split algorithm\n\n"
    "## Comments\n\n**deleted user** (2025-02-01T08:00:00Z):\n\nChecked against the bank's rounding rules.\n";

// Checks the text first and then the traffic behind it: which requests one detail view makes, that
// none is repeated, and that those needing the item's ID wait for the item.
TEST_F(RequirementReads, RequirementDetailIsMarkdownInEveryTextFormat) {
  mock().clearRequests();
  expectAll({{{"req", "show", "FR-1"}, 0, kFR1Markdown}, {{"req", "show", "fr-1", "-o", "md"}, 0, kFR1Markdown}});
  // The item goes out with every lookup list, each once; the parts that
  // hang off the item's ID follow its answer.
  const std::vector<std::string> lookups = {
      "GET /P/requirements/FR-1",
      "GET /P/statuses?entity_type=requirement",
      "GET /P/statuses?entity_type=defect",
      "GET /P/categories?entity_type=requirement",
      "GET /P/categories?entity_type=task",
      "GET /P/categories?entity_type=constraint",
      "GET /P/milestones",
      "GET /P/sprints",
      "GET /P/members",
      "GET /P/capabilities",
      "GET /P/components",
      "GET /P/pyramid-levels",
      "GET /P/runtime-environments",
  };
  // These paths hold the item's ID, while the user typed FR-1. The ID is known once the item has
  // been answered, so these requests cannot go out with the first group.
  const std::vector<std::string> parts = {
      "GET /P/requirements/504fa79f-5717-5144-8160-619591a2b6c1/children",
      "GET /P/requirements/504fa79f-5717-5144-8160-619591a2b6c1/assignees",
      "GET /P/requirements/504fa79f-5717-5144-8160-619591a2b6c1/capabilities",
      "GET /P/requirements/504fa79f-5717-5144-8160-619591a2b6c1/test-cases",
      "GET /P/requirements/504fa79f-5717-5144-8160-619591a2b6c1/defects",
      "GET /P/comments?owner_id=504fa79f-5717-5144-8160-619591a2b6c1&owner_type=requirement",
  };
  // Thirteen lookups and six parts make 19 requests for one command.
  std::vector<std::string> want = lookups;
  want.insert(want.end(), parts.begin(), parts.end());
  const std::vector<std::string> got = requests();
  // Two commands ran, so 38 requests are expected. This has to stop the test on failure, as the
  // next line takes the first 19 by position.
  ASSERT_EQ(got.size(), 2 * want.size());
  // The commands run one after the other, so the first half belongs to the first one. The second
  // half is not compared by path.
  const std::vector<std::string> first(got.begin(), got.begin() + want.size());
  // Requests sent together may arrive in any order, so the content is compared without regard to
  // it.
  EXPECT_THAT(first, UnorderedElementsAreArray(want));
  // lookups.front() is the request for the item itself, whose place in the order the loop measures
  // against.
  const auto item = std::find(first.begin(), first.end(), lookups.front());
  for (const std::string& part : parts) {
    // A part that was not requested would be found at end() and pass here; the comparison of the
    // whole set above is what catches that.
    EXPECT_GT(std::find(first.begin(), first.end(), part), item) << part;
  }

  // Without children there is no Children heading; empty Defects keep theirs.
  const Outcome fr7 = ruvelo({"req", "show", "FR-7"});
  // FR-7 shows which empty sections stay: Children goes, heading and all, while Defects, Documents
  // and Comments are kept with "_none_" under them.
  EXPECT_THAT(fr7.out, Not(HasSubstr("## Children")));
  EXPECT_THAT(fr7.out, HasSubstr("- **Assignees:** user:a986ccc7\n"));
  EXPECT_THAT(fr7.out, HasSubstr("## Defects\n\n_none_\n\n## Documents\n\n_none_\n\n## Comments\n\n_none_\n"));
}

TEST_F(RequirementReads, TaskDetailLeavesOutRequirementSections) {
  // A task has no heading for a definition of done, children, capabilities, test cases or
  // documents, not even an empty one. It does name its parent and sprint.
  const std::string md =
      "# MT-2 Share-based split\n\n"
      "- **Kind:** task\n- **Category:** Task\n- **Status:** In Progress\n- **Priority:** 0\n- **Flags:** active\n"
      "- **Estimation:** 3\n- **Sprint:** Sprint 12\n- **Parent:** FR-2 Split by shares or exact amounts\n"
      "- **Assignees:** bob\n- **ID:** 4d698d7f-f20e-5b44-8e1d-baebbc6eb7d0\n\n"
      "## Description\n\nAdd `SplitByShares` to the calc package.\n\n"
      "## Defects\n\n_none_\n\n"
      "## Comments\n\n**bob** (2025-05-08T14:00:00Z):\n\nUsing the largest-remainder method for shares too.\n";
  // req show accepts a task and prints the same text, whereas task show refuses a requirement, as
  // BadFiltersAndUnknownItems checks.
  expectAll({{{"task", "show", "MT-2"}, 0, md}, {{"req", "show", "MT-2", "-o", "md"}, 0, md}});

  const Outcome json = ruvelo({"task", "show", "MT-2", "-o", "json"});
  ASSERT_EQ(json.code, 0);
  // JSON differs from the text here: the lists a task does not use stay as empty arrays, so a
  // reader can go through them without first testing for the key.
  EXPECT_THAT(json.out, HasSubstr("  \"capabilities\": [],\n  \"test_cases\": [],\n"));
  // A text field without a value is left out altogether, unlike the lists above.
  EXPECT_THAT(json.out, Not(HasSubstr("definition_of_done")));
  // The parent is an object of ID, identifier and title, enough to name it without another
  // request. The indentation is part of the match, so it also fixes the nesting depth.
  EXPECT_THAT(json.out,
              HasSubstr("  \"parent\": {\n    \"id\": \"f51fe438-80ae-5b07-874b-05cdd653c79f\",\n"
                        "    \"identifier\": \"FR-2\",\n    \"title\": \"Split by shares or exact amounts\"\n  },\n"));
}

TEST_F(RequirementReads, ConstraintDetail) {
  // A constraint shows its compliance where requirements and tasks show a status, and it has no
  // kind or flags.
  const std::string md =
      "# AC-1 Money is stored as integer minor units\n\n"
      "- **Category:** Architecture\n- **Compliance:** met\n- **Priority:** 3\n"
      "- **ID:** 36dccc17-5bd3-5a44-aad9-ce63c048237a\n\n"
      "## Description\n\nEvery amount is an `int64` of the currency's minor unit (cents). No floating point.\n\n"
      "## Capabilities\n\n- Expense splitting\n- Balances and settlements\n\n"
      "## Documents\n\n- DOC-6 Database schema\n\n"
      "## Comments\n\n**alice** (2025-04-15T09:00:00Z):\n\nVerified in the code review of 2025-04-15.\n";
  // The identifier is matched in any case, and both calls have to give the same text.
  expectAll({{{"constraint", "show", "AC-1"}, 0, md}, {{"constraint", "show", "ac-1", "-o", "md"}, 0, md}});
  // AC-1 has no milestone and so no such line. SC-1 has one, which pins down its place between the
  // priority and the ID.
  EXPECT_THAT(ruvelo({"constraint", "show", "SC-1"}).out,
              HasSubstr("- **Priority:** 3\n- **Milestone:** Security review\n- **ID:** "));
}

// Compares the JSON with the fields the ops types declare, so adding or renaming a field on one
// side alone is noticed. The items differ in what they have filled in, among them FR-1 with
// children, FR-7 without, and a task, so that optional fields are met both present and absent. The
// search without a match checks that an empty list is still a list.
TEST_F(RequirementReads, JSONFollowsTheDeclaredFields) {
  expectShapes({
      {{"req", "list"}, ShapeMismatch<std::vector<ops::RequirementSummary>>},
      {{"task", "list", "--search", "nothing"}, ShapeMismatch<std::vector<ops::RequirementSummary>>},
      {{"req", "show", "FR-1"}, ShapeMismatch<ops::RequirementDetail>},
      {{"req", "show", "FR-2"}, ShapeMismatch<ops::RequirementDetail>},
      {{"req", "show", "FR-7"}, ShapeMismatch<ops::RequirementDetail>},
      {{"task", "show", "MT-2"}, ShapeMismatch<ops::RequirementDetail>},
      {{"constraint", "list"}, ShapeMismatch<std::vector<ops::ConstraintSummary>>},
      {{"constraint", "show", "AC-1"}, ShapeMismatch<ops::ConstraintDetail>},
      {{"constraint", "show", "SC-1"}, ShapeMismatch<ops::ConstraintDetail>},
  });
}

}  // namespace
