// The service's behaviour through Service::Handle, without sockets.
#include "mock/service.h"

#include <gtest/gtest.h>

#include "json/json.h"
#include "mock/embedded_seed.h"
#include "mock/seed.h"

namespace mock {
namespace {

// The API's fixed prefix and one product of the embedded seed. Tests append the rest of the path,
// so they work only while the seed holds this product ID.
constexpr const char* kProduct = "/api/v1/products/3f2a9c4e-7b1d-4e8a-9c6f-2d5b8e1a4c70";
constexpr const char* kOwner = "rvl_demo_owner_alice";
constexpr const char* kDeveloper = "rvl_demo_developer_bob";
constexpr const char* kViewer = "rvl_demo_viewer_dave";
constexpr const char* kDoc1 = "1510279c-83d9-5520-9f2c-6e69d34bddde";

// GoogleTest builds a new fixture for each TEST_F, so each test starts from a service loaded with
// the embedded seed and sees no changes made by another. Expected numbers such as FR-8, DOC-8 or
// DF-7 therefore depend on the seed and on the requests made earlier in the same test.
class ServiceTest : public ::testing::Test {
 protected:
  // Default settings mean an empty base path, no added latency and an API level of -1, which keeps
  // the seed's own level.
  ServiceTest() : service_(*LoadModel(EmbeddedSeed()), Settings{}) {}

  // A null token sends no Authorization header at all, which is how the control API is called
  // below. The hangup and delay of the answer are dropped; tests here see the reply alone.
  Reply call(const std::string& method, const std::string& target, const char* token = kOwner,
             const std::string& body = "") {
    Request req{.method = method, .target = target, .body = body, .connection = "127.0.0.1:1"};
    if (token != nullptr) req.headers.emplace_back("Authorization", std::string("Bearer ") + token);
    if (!body.empty()) req.headers.emplace_back("Content-Type", "application/json");
    return service_.Handle(req).reply;
  }

  // The "data" of a successful answer.
  json::Document data(const std::string& method, const std::string& target, const char* token = kOwner,
                      const std::string& body = "") {
    const Reply r = call(method, target, token, body);
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and so do not
    // compile in a function that returns a document. A wrong status is recorded as a failure with
    // the body, and parsing still goes on.
    EXPECT_LT(r.status, 300) << method << " " << target << ": " << r.body;
    return (*json::Parse(r.body))["data"];
  }

  Service service_;
};

TEST_F(ServiceTest, FindsSingleItemsByIdentifierIgnoringCaseOrByID) {
  // The lower-case "fr-2" must find FR-2. The ID in that answer then has to lead back to the same
  // item.
  const json::Document fr2 = data("GET", std::string(kProduct) + "/requirements/fr-2");
  EXPECT_EQ(fr2["identifier"], "FR-2");
  EXPECT_EQ(data("GET", std::string(kProduct) + "/requirements/" + fr2["id"].get<std::string>())["identifier"], "FR-2");
  EXPECT_EQ(data("GET", std::string(kProduct) + "/documents/doc-1")["id"], kDoc1);
  EXPECT_EQ(data("GET", std::string(kProduct) + "/defects/Df-3")["criticality"], "critical");

  const Reply missing = call("GET", std::string(kProduct) + "/requirements/FR-99");
  EXPECT_EQ(missing.status, 404);
  // The whole body is compared, so the key order, the escaped quotes and the identifier as it was
  // asked for are all part of the expectation.
  EXPECT_EQ(missing.body, R"({"error":{"code":"not_found","message":"requirement \"FR-99\" not found"}})");
  // Below a single item only the full ID is accepted.
  EXPECT_EQ(call("GET", std::string(kProduct) + "/requirements/FR-2/children").status, 404);
}

TEST_F(ServiceTest, FiltersOnTheServiceSide) {
  const json::Document tasks = data("GET", std::string(kProduct) + "/requirements?kind=task");
  // Without this check an empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(tasks.empty());
  for (const auto& t : tasks) EXPECT_EQ(t["kind"], "task");
  // An unknown kind is an error, not a filter that matches nothing.
  EXPECT_EQ(call("GET", std::string(kProduct) + "/requirements?kind=epic").status, 400);

  // The "+" stands for a space in a query, so the search text is "SPLIT alg", and it matches
  // whatever the case. Both filters must hold at once, which leaves one document.
  const json::Document docs = data("GET", std::string(kProduct) + "/documents?q=SPLIT+alg&state=current");
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0]["identifier"], "DOC-1");
  // A list leaves the body empty unless the query has body=true, as the next request does.
  EXPECT_EQ(docs[0]["body"], "");
  EXPECT_NE(data("GET", std::string(kProduct) + "/documents?body=true&format=markdown")[0]["body"], "");

  const json::Document byTest =
      data("GET", std::string(kProduct) + "/test-cases?test_identifier=example.com%2Fapp%2Fcalc.TestAdd");
  // ASSERT stops the test here when the size differs, so that the index below never reads an
  // element that is not there.
  ASSERT_EQ(byTest.size(), 1u);
  EXPECT_EQ(byTest[0]["title"], "TestAdd (calc)");
}

TEST_F(ServiceTest, NewItemsGetIdentifiersAndDefaults) {
  // The title is sent with spaces around it and must come back trimmed. No kind or status is
  // given, so the checks below show the defaults.
  const json::Document r = data("POST", std::string(kProduct) + "/requirements", kOwner, R"({"title":" New one "})");
  EXPECT_EQ(r["identifier"], "FR-8");
  EXPECT_EQ(r["title"], "New one");
  EXPECT_EQ(r["kind"], "requirement");
  // The first requirement status in the list is taken as the expected default, and its is_default
  // flag confirms that choice.
  const json::Document backlog = data("GET", std::string(kProduct) + "/statuses?entity_type=requirement")[0];
  EXPECT_EQ(r["status_id"], backlog["id"]);
  EXPECT_TRUE(backlog["is_default"].get<bool>());

  EXPECT_EQ(data("POST", std::string(kProduct) + "/defects", kOwner, R"({"title":"x"})")["criticality"], "medium");
  const json::Document d = data("POST", std::string(kProduct) + "/documents", kOwner, R"({"title":"Notes"})");
  EXPECT_EQ(d["identifier"], "DOC-8");
  EXPECT_EQ(d["format"], "markdown");
  EXPECT_EQ(d["state"], "draft");
  EXPECT_EQ(d["revision"], 1);
  // The file name joins the new identifier and the extension of the default format: DOC-8 and
  // markdown give DOC-8.md.
  EXPECT_EQ(d["file_name"], "DOC-8.md");
}

TEST_F(ServiceTest, RolesAndActivationDecideWrites) {
  EXPECT_EQ(call("POST", std::string(kProduct) + "/requirements", kViewer, R"({"title":"x"})").status, 403);
  EXPECT_EQ(call("POST", std::string(kProduct) + "/requirements", kDeveloper, R"({"title":"x"})").status, 403);
  // Index 2 picks a status other than the default at index 0, so the PATCH asks for a real move.
  const std::string progress = data("GET", std::string(kProduct) + "/statuses?entity_type=requirement")[2]["id"];
  const std::string change = R"({"status_id":")" + progress + R"("})";
  EXPECT_EQ(call("PATCH", std::string(kProduct) + "/requirements/FR-4", kDeveloper, change).status, 200);
  // The same change that FR-4 accepted is a conflict on FR-3, which is not active. The steps on
  // FR-3 depend on their order: the developer may not activate it, the owner may, and only then
  // does the developer's change pass.
  const Reply inactive = call("PATCH", std::string(kProduct) + "/requirements/FR-3", kDeveloper, change);
  EXPECT_EQ(inactive.status, 409);
  EXPECT_NE(inactive.body.find("FR-3 is not activated for work"), std::string::npos);
  EXPECT_EQ(call("PATCH", std::string(kProduct) + "/requirements/FR-3", kDeveloper, R"({"is_active":true})").status,
            403);
  EXPECT_EQ(call("PATCH", std::string(kProduct) + "/requirements/FR-3", kOwner, R"({"is_active":true})").status, 200);
  EXPECT_EQ(call("PATCH", std::string(kProduct) + "/requirements/FR-3", kDeveloper, change).status, 200);
}

TEST_F(ServiceTest, DocumentChangesMakeRevisionsAndDiffs) {
  // The full ID is used because the paths below a single document, such as /diff, do not accept
  // DOC-1.
  const std::string doc = std::string(kProduct) + "/documents/" + kDoc1;
  // Read before any change, as the body that the restore further down has to bring back.
  const json::Document before = data("GET", doc);
  // A state change alone keeps the revision.
  EXPECT_EQ(data("PATCH", std::string(kProduct) + "/documents/doc-1", kOwner, R"({"state":"current"})")["revision"], 3);
  // Title and body change in one request, which makes one new revision: 3 becomes 4.
  const json::Document changed = data("PATCH", doc, kOwner, R"({"title":"Splitting","body":"# Split\n"})");
  EXPECT_EQ(changed["revision"], 4);

  // Without from and to, the diff compares the latest revision with the one before it.
  const json::Document diff = data("GET", doc + "/diff");
  EXPECT_EQ(diff["from"]["revision"], 3);
  EXPECT_EQ(diff["to"]["revision"], 4);
  EXPECT_TRUE(diff["title_changed"].get<bool>());
  EXPECT_FALSE(diff["format_changed"].get<bool>());
  const std::string unified = diff["unified"];
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // ends after "@@ -1," and leaves the line counts of the hunk open.
  EXPECT_EQ(unified.rfind("--- DOC-1 revision 3\n+++ DOC-1 revision 4\n@@ -1,", 0), 0u) << unified;
  EXPECT_NE(unified.find("\n+# Split\n"), std::string::npos);

  // With only "to" given, "from" is the revision before it, here 1.
  EXPECT_EQ(data("GET", doc + "/diff?to=2")["from"]["revision"], 1);
  EXPECT_EQ(call("GET", doc + "/diff?from=9").status, 404);

  // A restore does not go back in the history. It adds revision 5 with the content of revision 3,
  // so the diff from 3 to 5 is empty.
  const json::Document restored = data("POST", doc + "/restore", kOwner, R"({"revision":3})");
  EXPECT_EQ(restored["revision"], 5);
  EXPECT_EQ(restored["body"], before["body"]);
  EXPECT_EQ(data("GET", doc + "/revisions")[0]["revision"], 5);  // newest first
  EXPECT_EQ(data("GET", doc + "/diff?from=3&to=5")["unified"], "");
}

TEST_F(ServiceTest, TestRunsRecordResultsInTheActiveCampaign) {
  // Six entries for five tests: TestSplitEvenly comes twice and must be reported as one result.
  // The others cover an unchanged result, a new failure, a test outside the campaign and an
  // unknown test.
  const std::string run = R"({"source":"go-test","environment":"darwin-arm64","results":[
    {"test_identifier":"example.com/app/calc.TestSplitEvenly","status":"passed"},
    {"test_identifier":"example.com/app/calc.TestSplitEvenly","status":"passed"},
    {"test_identifier":"example.com/app/calc.TestAdd","status":"passed"},
    {"test_identifier":"example.com/app/calc.TestSplitByShares","status":"failed","output":"want 3, got 2"},
    {"test_identifier":"example.com/app/export.TestCSV","status":"passed"},
    {"test_identifier":"example.com/app/nothing.TestX","status":"failed"}]})";
  const std::string dryRun = R"({"source":"go-test","dry_run":true,"results":[
    {"test_identifier":"example.com/app/auth.TestLogin","status":"passed"}]})";

  // A viewer may make a dry run, while the recorded run at the end of the test is refused with
  // 403. This dry run names no environment, and its result says that one is required.
  const json::Document dry = data("POST", std::string(kProduct) + "/test-runs", kViewer, dryRun);
  EXPECT_FALSE(dry["recorded"].get<bool>());
  EXPECT_EQ(dry["results"][0]["outcome"], "environment_required");

  const json::Document report = data("POST", std::string(kProduct) + "/test-runs", kDeveloper, run);
  EXPECT_TRUE(report["recorded"].get<bool>());
  EXPECT_EQ(report["campaign"]["name"], "Sprint 12 regression");
  EXPECT_EQ(report["environment"], "darwin-arm64");
  std::string outcomes;
  for (const auto& o : report["results"]) {
    // Each result becomes "outcome/previous status/times reported". The default "" stands in when
    // there is no previous status, as in "not_in_campaign//1".
    outcomes += o["outcome"].get<std::string>() + "/" + o.value("previous_status", "") + "/" +
                std::to_string(o["reported"].get<int>()) + " ";
  }
  EXPECT_EQ(outcomes, "updated/failed/2 unchanged/passed/1 updated/pending/1 not_in_campaign//1 unknown_test_case//1 ");
  // Index 2 is TestSplitByShares, the one that went from pending to failed, and its failure opens
  // a defect.
  EXPECT_EQ(report["results"][2]["defect"], "created");
  EXPECT_EQ(report["results"][2]["defect_identifier"], "DF-7");
  EXPECT_EQ(report["summary"]["updated"], 2);
  EXPECT_EQ(report["summary"]["unchanged"], 1);
  EXPECT_EQ(report["summary"]["defects_created"], 1);
  EXPECT_EQ(report["summary"]["defects_reused"], 0);

  // The same run again changes nothing.
  const json::Document again = data("POST", std::string(kProduct) + "/test-runs", kDeveloper, run);
  // The two results updated by the first run now match what is stored, and with TestAdd that makes
  // three unchanged.
  EXPECT_EQ(again["summary"]["unchanged"], 3);
  EXPECT_EQ(call("POST", std::string(kProduct) + "/test-runs", kViewer, run).status, 403);
}

TEST_F(ServiceTest, ExportsTheSpecificationUnwrappedAndStable) {
  // The export is bare Markdown without a "data" wrapper, so the test uses call() and not data().
  const Reply first = call("GET", std::string(kProduct) + "/specification");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.contentType, "text/markdown; charset=utf-8");
  EXPECT_EQ(first.body.rfind("# Tally — specification\n", 0), 0u);
  EXPECT_NE(first.body.find("#### FR-1 Split an expense evenly\n"), std::string::npos);
  // MT-1 is a task. Tasks and drafts stay out until the query asks for them, as the last request
  // does.
  EXPECT_EQ(first.body.find("MT-1"), std::string::npos);
  EXPECT_EQ(first.body.find("DOC-3"), std::string::npos);  // a draft
  EXPECT_EQ(call("GET", std::string(kProduct) + "/specification").body, first.body);

  const std::string all = call("GET", std::string(kProduct) + "/specification?tasks=true&drafts=true").body;
  EXPECT_NE(all.find("#### MT-1 "), std::string::npos);
  EXPECT_NE(all.find("### DOC-3 "), std::string::npos);
}

TEST_F(ServiceTest, AnswersUnknownPathsAndMethods) {
  EXPECT_EQ(call("GET", "/api/v1/nothing").status, 404);
  const Reply wrong = call("PUT", std::string(kProduct) + "/documents");
  EXPECT_EQ(wrong.status, 405);
  // The single header must be there before it is read. Its value lists the methods that the path
  // does accept.
  ASSERT_EQ(wrong.headers.size(), 1u);
  EXPECT_EQ(wrong.headers[0].second, "GET, POST");
  EXPECT_EQ(call("GET", "/api/v1/products/no%2Fsuch/documents").status, 404);
  EXPECT_EQ(call("POST", std::string(kProduct) + "/comments", kOwner, "{not json").status, 400);
}

TEST_F(ServiceTest, ResetReturnsToTheSeed) {
  data("POST", std::string(kProduct) + "/defects", kOwner, R"({"title":"x"})");
  EXPECT_EQ(call("GET", std::string(kProduct) + "/defects/DF-7").status, 200);
  // Reset is sent without a token and still succeeds: the control API asks for none.
  EXPECT_EQ(call("POST", "/_mock/reset", nullptr).status, 204);
  EXPECT_EQ(call("GET", std::string(kProduct) + "/defects/DF-7").status, 404);
}

}  // namespace
}  // namespace mock
