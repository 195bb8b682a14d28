// Workflow status changes and new tasks, requirements and defects, through
// the real binary against the mock service: what the service receives and
// what is read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/ops/quality_views.h"
#include "cli/ops/requirement_views.h"
#include "support/json_shape.h"
#include "support/mock_product.h"
#include "support/seed_items.h"

namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The tests share one pattern: clear the recorded requests, run a command, then compare writes()
// with the exact changes expected. An entry there holds method, path and body, with the product's
// path shortened to /P.
class BacklogWrites : public MockProductTest {};

TEST_F(BacklogWrites, StatusChangesSendOnlyTheStatusAndShowTheItem) {
  mock().clearRequests();
  // Words after the item form the status name, compared ignoring case.
  const Outcome req = ruvelo({"req", "status", "FR-4", "in", "progress"});
  ASSERT_EQ(req.code, 0) << req.err;
  EXPECT_THAT(req.out, StartsWith("# FR-4 Settle-up suggestions\n\n- **Kind:** requirement\n"
                                  "- **Category:** Functional requirement\n- **Status:** In Progress\n"));
  // ElementsAre demands exactly this one write, so sending a further field or a second request
  // would fail. Member order within the body is compared as well.
  EXPECT_THAT(writes(), ElementsAre("PATCH /P/requirements/9446d897-1ef6-52d1-a10d-36d3ebc4c005 {\"status_id\":\"" +
                                    std::string(kInProgress) + "\"}"));
  mock().clearRequests();

  const Outcome task = ruvelo({"task", "status", "MT-3", "Done", "-o", "md"});
  ASSERT_EQ(task.code, 0) << task.err;
  EXPECT_THAT(task.out, HasSubstr("# MT-3 Validate exact amounts\n\n- **Kind:** task\n- **Category:** Task\n"
                                  "- **Status:** Done\n"));
  mock().clearRequests();

  // The defect is named by the first eight digits of its ID; the request below must carry the full
  // one. The status name is given in lower case and still found.
  const Outcome defect = ruvelo({"defect", "status", "632aa39c", "fixing"});
  ASSERT_EQ(defect.code, 0) << defect.err;
  EXPECT_THAT(defect.out, HasSubstr("- **Status:** Fixing\n"));
  EXPECT_THAT(writes(), ElementsAre("PATCH /P/defects/632aa39c-41b1-53df-81a6-4284920c36c3 "
                                    "{\"status_id\":\"ed96330f-e829-5343-833a-819ec8438559\"}"));

  // Checks the JSON form of the same commands against the view types. A ShapeMismatch function
  // returns an empty string for a match, as the creation tests below use it directly.
  expectShapes({{{"req", "status", "FR-4", "Ready"}, ShapeMismatch<ops::RequirementDetail>},
                {{"defect", "status", "DF-3", "Confirmed"}, ShapeMismatch<ops::DefectDetail>}});
}

TEST_F(BacklogWrites, StatusChangesThatCannotBeMadeWriteNothing) {
  mock().clearRequests();
  // A row lists the arguments, the exit code and the exact stdout and stderr. Code 1 means a usage
  // error or an unknown name, 3 an item that does not exist. Requirements and defects have
  // separate status lists, so "Done" is unknown for a defect.
  expectAll({
      {{"req", "status", "FR-4"}, 1, "", "ruvelo: usage: ruvelo req status <item> <status>\n"},
      {{"defect", "status"}, 1, "", "ruvelo: usage: ruvelo defect status <item> <status>\n"},
      {{"req", "status", "FR-4", " "}, 1, "", "ruvelo: a status name is required\n"},
      {{"req", "status", "FR-4", "Finished"},
       1,
       "",
       "ruvelo: unknown status \"Finished\"; known: Backlog, Ready, In Progress, In Review, Done, Won't Do\n"},
      {{"defect", "status", "DF-1", "Done"},
       1,
       "",
       "ruvelo: unknown status \"Done\"; known: New, Confirmed, Fixing, Fixed, Rejected\n"},
      // task status only accepts tasks.
      {{"task", "status", "FR-4", "Done"}, 3, "", "ruvelo: no task matches \"FR-4\"\n"},
      {{"req", "status", "FR-99", "Done"}, 3, "", "ruvelo: no requirement or task matches \"FR-99\"\n"},
      {{"defect", "status", "DF-99", "Fixed"}, 3, "", "ruvelo: no defect matches \"DF-99\"\n"},
  });
  // Checked before the two commands below, because those get as far as the service and are refused
  // there.
  EXPECT_THAT(writes(), IsEmpty());

  // The service refuses an item that is not active, and a role below developer.
  const Outcome inactive = ruvelo({"req", "status", "FR-3", "Ready"});
  EXPECT_EQ(inactive.code, 2);
  EXPECT_THAT(inactive.err, StartsWith("ruvelo: "));
  // As replaces the token for this one call; the calls around it keep the default.
  const Outcome viewer = ruvelo({"defect", "status", "DF-1", "Fixed"}, As{.token = kViewerToken});
  EXPECT_EQ(viewer.code, 2);
  EXPECT_THAT(viewer.err, HasSubstr(kRoleHint));
}

TEST_F(BacklogWrites, CreateSendsOnlyWhatWasGiven) {
  mock().clearRequests();
  // A title alone makes a task; the service picks category and status.
  const Outcome task = ruvelo({"req", "create", "--title", "  Round half to even  "});
  // Only kind and title are sent, and the title without its outer blanks. The category and status
  // in the output are therefore the service's choice, read back after the creation.
  ASSERT_EQ(task.code, 0) << task.err;
  EXPECT_THAT(task.out, StartsWith("# MT-6 Round half to even\n\n- **Kind:** task\n- **Category:** Task\n"
                                   "- **Status:** Backlog\n"));
  EXPECT_THAT(writes(), ElementsAre("POST /P/requirements {\"kind\":\"task\",\"title\":\"Round half to even\"}"));
  mock().clearRequests();

  // Every reference resolves to its ID; kind and category ignore case, texts travel untrimmed.
  const Outcome requirement =
      ruvelo({"req", "create", "--kind", "Requirement", "--title", "Rates", "--category", "nfr", "--status", "READY",
              "--parent", "FR-3", "--body", " why \n", "--dod", "- measured\n"});
  ASSERT_EQ(requirement.code, 0) << requirement.err;
  EXPECT_THAT(requirement.out, StartsWith("# NFR-4 Rates\n\n- **Kind:** requirement\n"
                                          "- **Category:** Non-functional requirement\n- **Status:** Ready\n"));
  EXPECT_THAT(requirement.out, HasSubstr("- **Parent:** FR-3 Multi-currency expenses\n"));
  // The description is sent as " why \n" but shown as "why": trimming happens for display only,
  // and the request below has to keep the blanks.
  EXPECT_THAT(requirement.out, HasSubstr("## Description\n\nwhy\n\n## Definition of done\n\n- measured\n"));
  // "nfr", "READY" and "FR-3" have all turned into IDs, since the service is sent no names for
  // them.
  EXPECT_THAT(writes(),
              ElementsAre("POST /P/requirements {\"kind\":\"requirement\","
                          "\"parent_id\":\"f34f700d-b531-5b17-b02b-e0e379db2f0e\","
                          "\"category_id\":\"790d6393-260d-56fc-ac64-e07a1328d0a9\",\"title\":\"Rates\","
                          "\"description\":\" why \\n\",\"definition_of_done\":\"- measured\\n\","
                          "\"status_id\":\"cd221ab2-f33d-5725-a855-1d1bb070e30f\"}"));

  // task create always makes tasks, in the shared workflow.
  mock().clearRequests();
  // No kind is given here, yet "task" is sent. The status ID is the same one that the requirement
  // FR-4 got above, which shows that both kinds use one workflow.
  const Outcome split = ruvelo({"task", "create", "--title", "X", "--parent", "FR-2", "--status", "In Progress", "-o",
                                "json"});
  ASSERT_EQ(split.code, 0) << split.err;
  // An empty string means that the output has the shape of the view type; otherwise the text would
  // say what differs.
  EXPECT_EQ(ShapeMismatch<ops::RequirementDetail>(split.out), "");
  EXPECT_THAT(writes(), ElementsAre("POST /P/requirements {\"kind\":\"task\","
                                    "\"parent_id\":\"f51fe438-80ae-5b07-874b-05cdd653c79f\",\"title\":\"X\","
                                    "\"status_id\":\"" + std::string(kInProgress) + "\"}"));
}

TEST_F(BacklogWrites, CreateStopsBeforeWritingOnABadValue) {
  mock().clearRequests();
  // A title of blanks counts as missing. The row with FR-99 has a valid status, so the command
  // gets past that and fails on the parent with code 3. None of the rows may leave a write behind,
  // which is checked once for all of them below.
  expectAll({
      {{"req", "create"}, 1, "", "ruvelo: --title is required\n"},
      {{"task", "create", "--title", "  "}, 1, "", "ruvelo: --title is required\n"},
      {{"req", "create", "X"}, 1, "", "ruvelo: req create takes no arguments\n"},
      {{"req", "create", "--title", "X", "--kind", "epic"}, 1, "", "ruvelo: kind must be task or requirement, not \"epic\"\n"},
      {{"task", "create", "--title", "X", "--status", "Later"},
       1,
       "",
       "ruvelo: unknown status \"Later\"; known: Backlog, Ready, In Progress, In Review, Done, Won't Do\n"},
      // Resolved last, the parent still stops the creation.
      {{"task", "create", "--title", "X", "--status", "Ready", "--parent", "FR-99"},
       3,
       "",
       "ruvelo: no requirement or task matches \"FR-99\"\n"},
      {{"req", "create", "--title", "X", "--body", "a", "--body-file", "-"},
       1,
       "",
       "ruvelo: --body and --body-file are mutually exclusive\n"},
      {{"req", "create", "--title", "X", "--dod-file", "/nonexistent/dod.md"},
       1,
       "",
       "ruvelo: --dod-file: open " + ShownPath("/nonexistent/dod.md") + ": no such file or directory\n"},
  });
  // A task category is no requirement category.
  const Outcome category = ruvelo({"req", "create", "--kind", "requirement", "--title", "X", "--category", "MT"});
  EXPECT_EQ(category.code, 1);
  // Only the start is compared, as the list of known categories is long; the next check picks one
  // entry from it to show that it offers requirement categories.
  EXPECT_THAT(category.err, StartsWith("ruvelo: unknown category \"MT\"; known: "));
  EXPECT_THAT(category.err, HasSubstr("NFR (Non-functional requirement)"));
  EXPECT_THAT(writes(), IsEmpty());

  // This command has nothing wrong with its values; it fails for the role of the token. It
  // therefore comes after the check that nothing was written.
  const Outcome developer = ruvelo({"task", "create", "--title", "X"}, As{.token = kDeveloperToken});
  EXPECT_EQ(developer.code, 2);
  EXPECT_THAT(developer.err, HasSubstr(kRoleHint));
}

TEST_F(BacklogWrites, DefectsAreLinkedTestCaseFirst) {
  mock().clearRequests();
  // Each value needs some treatment: " HIGH " is trimmed and put in lower case, "confirmed" and
  // "mt-2" are matched ignoring case, and the test is found by its full name. The body comes from
  // stdin, and its line ends have to arrive as \r\n.
  const Outcome created = ruvelo({"defect", "create", "--title", "Crash on empty group", "--criticality", " HIGH ",
                                  "--status", "confirmed", "--test", "example.com/app/calc.TestAdd", "--req", "mt-2",
                                  "--body-file", "-"},
                                 As{.input = "1. open\r\n2. crash\r\n", .token = kTesterToken});
  ASSERT_EQ(created.code, 0) << created.err;
  EXPECT_THAT(created.out, StartsWith("# Defect DF-7: Crash on empty group\n\n- **Criticality:** high\n"
                                      "- **Status:** Confirmed\n"));
  EXPECT_THAT(created.out, HasSubstr("## Linked to\n\n- test case: TestAdd (calc)\n- requirement: MT-2 Share-based split\n"));
  const std::vector<std::string> w = writes();
  // Has to be an ASSERT, since the lines below index the list and must not run on a shorter one.
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0], "POST /P/defects {\"title\":\"Crash on empty group\",\"description\":\"1. open\\r\\n2. crash\\r\\n\","
                  "\"criticality\":\"high\",\"status_id\":\"bd0a9c8b-3b6b-5c44-9210-8c6ecd0a6596\"}");
  // The path holds the ID of the new defect, which the test does not know, so only the part from
  // /links on is compared. The test case comes before the requirement.
  EXPECT_THAT(w[1], HasSubstr("/links {\"target_id\":\"7e57ca02-8c4d-4f3e-b2a1-6d5c4b3a2f1e\","
                              "\"target_type\":\"test_case\"}"));
  EXPECT_THAT(w[2], HasSubstr("/links {\"target_id\":\"4d698d7f-f20e-5b44-8e1d-baebbc6eb7d0\","
                              "\"target_type\":\"requirement\"}"));

  // Only the title: no criticality or status is sent.
  mock().clearRequests();
  const Outcome plain = ruvelo({"defect", "create", "--title", "Typo", "-o", "json"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(ShapeMismatch<ops::DefectDetail>(plain.out), "");
  EXPECT_THAT(writes(), ElementsAre("POST /P/defects {\"title\":\"Typo\"}"));
}

TEST_F(BacklogWrites, DefectCreationFailures) {
  mock().clearRequests();
  // The last two rows each pair one valid reference with one unknown. As neither writes anything,
  // both references must be resolved before the defect is created; otherwise a typo would leave a
  // defect without its links.
  expectAll({
      {{"defect", "create"}, 1, "", "ruvelo: --title is required\n"},
      {{"defect", "create", "--title", "X", "--criticality", "urgent"},
       1,
       "",
       "ruvelo: criticality must be one of critical, high, medium, low, not \"urgent\"\n"},
      {{"defect", "create", "--title", "X", "--test", "example.com/app/calc.TestNothing", "--req", "FR-1"},
       3,
       "",
       "ruvelo: no test case matches \"example.com/app/calc.TestNothing\"\n"},
      {{"defect", "create", "--title", "X", "--test", "7e57ca02", "--req", "FR-99"},
       3,
       "",
       "ruvelo: no requirement or task matches \"FR-99\"\n"},
  });
  EXPECT_THAT(writes(), IsEmpty());

  // A link that fails leaves the defect created and says so.
  mock().fault({.Method = "POST", .Path = productPath("/defects/*"), .Status = 403,
                .Body = R"({"error":{"code":"forbidden","message":"no links today"}})"});
  // The fault covers POST requests below /defects/ only. Creating the defect posts to /defects
  // itself and goes through, so the 403 hits the link that follows.
  const Outcome linked = ruvelo({"defect", "create", "--title", "X", "--req", "FR-1"});
  EXPECT_EQ(linked.code, 2);
  // DF-7 is also the number of the first defect created in the test above, so the failed commands
  // before this one used up none. The message has to name it, because running the command again
  // would create a second defect.
  EXPECT_THAT(linked.err, StartsWith("ruvelo: defect DF-7 was created, but linking it to FR-1 failed: "));
  // The defect is not taken back when its link fails; it can still be shown.
  EXPECT_THAT(ruvelo({"defect", "show", "DF-7"}).out, StartsWith("# Defect DF-7: X\n"));
}

}  // namespace
