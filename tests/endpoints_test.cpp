// Every operation of the client against the bundled mock service: the
// method, path, query and body the service received, exactly as they came
// over the wire, and what the client decoded from the answer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

#include "base/context.h"
#include "client/client.h"
#include "json/record_values.h"
#include "support/mock_service.h"
#include "support/seed_items.h"

namespace {

using namespace testing_support;
using client::Client;

// Shared by all calls. The lambdas made by CALL and LISTED capture nothing; they can use ctx and P
// because both live at namespace scope.
const base::Context ctx;
// Must stay above the tables: they call in() while they are being initialised, and objects of one
// source file are initialised in the order of their definition.
const std::string P = kDemoProduct;

// The API path of a product resource as the service receives it.
std::string in(const std::string& rest) { return "/api/v1/products/" + P + rest; }

// What a call gave back: the compact JSON of the decoded result, a raw
// text unchanged, "ok" for a call without result, or the error message.
template <class T>
std::string gave(const base::Result<T>& r) {
  // The prefix keeps a failure from passing as a result, while the message stays searchable, as in
  // the rows that expect "HTTP 404".
  if (!r.ok()) return "error: " + r.error().Message();
  // A string result is returned bare; encoding it as JSON would add quotes and escape its line
  // breaks.
  if constexpr (std::is_same_v<T, std::string>) {
    return *r;
  } else {
    // The false asks for compact output, so the answers in the tables are written without blanks
    // between keys and values.
    return json::Dump(json::Encode(*r), false);
  }
}
// For calls that return only an error. An error that tests true is a failure; an empty one means
// success.
std::string gave(const base::Error& e) { return e ? "error: " + e.Message() : "ok"; }

// Wraps a client call so that it runs inside the test and not while the table is built. It is
// variadic because the preprocessor splits arguments at the commas inside braces, such as {.Kind =
// "task", .ParentID = kFR1}; __VA_ARGS__ puts them back together.
#define CALL(...) [](const Client& c) { return gave(c.__VA_ARGS__); }
// A call that hands a list of T on an element at a time, as the list it gave.
#define LISTED(T, ...)                                                                                          \
  [](const Client& c) {                                                                                     \
    std::vector<client::T> items;                                                                           \
    json::Each<client::T> each([&](client::T&& item) { items.push_back(std::move(item)); }, [&] { items.clear(); }); \
    const base::Error e = c.__VA_ARGS__;                                                                     \
    return e ? gave(e) : gave(base::Result<std::vector<client::T>>(std::move(items)));                        \
  }

// One row of the tables below: a call, the single request it must cause, and a sign that its
// answer was decoded.
struct Exchange {
  std::string name;
  // Takes the client as a parameter, as the tables are built before any client exists.
  std::function<std::string(const Client&)> call;
  std::string method, path, query, body;  // as the service received them
  // Compared as a substring, so a row can pin one telling field. An empty string here would match
  // everything and check nothing.
  std::string answer;                     // found in what the call gave back
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Exchange.
// Failures then show the row's name instead of a dump of its bytes.
void PrintTo(const Exchange& e, std::ostream* os) { *os << e.name; }

// One mock service per test suite; every test starts from its seed, as
// writes change it. The suite's client, an owner of the demo product, has
// an engine of its own, whose kept-alive connection closes before the
// service stops: the service would otherwise wait for it to time out.
class ServiceTest : public testing::Test {
 protected:
  // Runs once per suite. The service must be up first, because the client is built with its URL.
  static void SetUpTestSuite() {
    mock_ = std::make_unique<MockService>();
    // The seed's owner token is used since the rows create, change and delete.
    base::Result<Client> c =
        client::New(mock_->url(), {client::WithToken(kOwnerToken),
                                   client::WithEngine(std::make_shared<client::Engine>(client::Engine::Options{}))});
    // A fatal failure returns from this function at once, before the result is dereferenced on the
    // next line.
    ASSERT_TRUE(c.ok()) << c.error().Message();
    owner_.emplace(*c);
  }
  static void TearDownTestSuite() {
    // The local result of the set-up is long gone, so this drops the last client the suite made,
    // ahead of the service it talks to.
    owner_.reset();
    mock_.reset();
  }
  // The reset also empties the request log. The endpoint test never clears it itself and yet
  // expects to find exactly one entry.
  void SetUp() override { mock_->reset(); }

  // Usable only between the suite's set-up and tear-down, as the optional is empty outside them.
  static const Client& owner() { return *owner_; }

  // Static because gtest makes a new fixture object for each test. The derived fixtures share this
  // one pair, which works because suites run one after another and each tear-down empties it.
  static std::unique_ptr<MockService> mock_;
  // Optional because the client cannot be built before the service's address is known.
  static std::optional<Client> owner_;
};
std::unique_ptr<MockService> ServiceTest::mock_;
std::optional<Client> ServiceTest::owner_;

// ServiceTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Endpoints : public ServiceTest, public testing::WithParamInterface<Exchange> {};

TEST_P(Endpoints, SendsTheRequestAndDecodesTheAnswer) {
  const Exchange& e = GetParam();
  const std::string got = e.call(owner());
  // A mismatch does not stop the test, so the request is still compared and both sides of the
  // exchange are reported.
  EXPECT_NE(got.find(e.answer), std::string::npos) << got;

  const json::Document log = mock_->requests();
  // Exactly one request: the client may not look anything up or retry behind the caller's back. It
  // must be an ASSERT, as the lines below index the first entry.
  ASSERT_EQ(log.size(), 1u) << json::Dump(log);
  EXPECT_EQ(log[0]["method"], e.method);
  // The path is compared in its escaped form, so "acme/web" has to appear as "acme%2Fweb".
  EXPECT_EQ(log[0]["path"], e.path);
  EXPECT_EQ(log[0]["query"], e.query);
  // The body is compared as text, not as parsed JSON: the order of keys and the absence of blanks
  // count, and a request without a body is the empty string.
  EXPECT_EQ(log[0]["body"], e.body);
}

// The slash row guards the escaping of path segments. Left as it is, the slash in "acme/web" would
// split the ID into two segments and address another resource. The 404 is expected, as no such
// product exists.
const Exchange kIdentity[] = {
    {"Version", CALL(Version(ctx)), "GET", "/api/v1/version", "", "", R"("api_level":1)"},
    {"Me", CALL(Me(ctx)), "GET", "/api/v1/user/me", "", "", R"("username":"alice")"},
    {"Products", CALL(Products(ctx)), "GET", "/api/v1/products", "", "", R"("name":"Tally")"},
    {"Product", CALL(Product(ctx, P)), "GET", in(""), "", "", R"("name":"Tally")"},
    {"ProductWithSlash", CALL(Product(ctx, "acme/web")), "GET", "/api/v1/products/acme%2Fweb", "", "", "HTTP 404"},
};

// Only statuses and categories take a query, naming the type of entity they are for. The other
// lookups must send none.
const Exchange kLookups[] = {
    {"Statuses", CALL(Statuses(ctx, P, "defect")), "GET", in("/statuses"), "entity_type=defect", "",
     R"("name":"Confirmed")"},
    {"Categories", CALL(Categories(ctx, P, "constraint")), "GET", in("/categories"), "entity_type=constraint", "",
     R"("prefix":"AC")"},
    {"Members", CALL(Members(ctx, P)), "GET", in("/members"), "", "", R"("username":"alice","role":"owner")"},
    {"Sprints", CALL(Sprints(ctx, P)), "GET", in("/sprints"), "", "", R"("name":"Sprint 12")"},
    {"Milestones", CALL(Milestones(ctx, P)), "GET", in("/milestones"), "", "", R"("name":"Beta")"},
    {"PyramidLevels", CALL(PyramidLevels(ctx, P)), "GET", in("/pyramid-levels"), "", "", R"("name":"Automated")"},
    {"RuntimeEnvironments", CALL(RuntimeEnvironments(ctx, P)), "GET", in("/runtime-environments"), "", "",
     R"("name":"linux-amd64")"},
    {"Components", CALL(Components(ctx, P)), "GET", in("/components"), "", "", R"("name":"API server")"},
    {"Capabilities", CALL(Capabilities(ctx, P)), "GET", in("/capabilities"), "", "", R"("name":"Expense splitting")"},
    {"Campaigns", CALL(Campaigns(ctx, P)), "GET", in("/campaigns"), "", "", R"("name":"Sprint 12 regression")"},
};

// The lists here are handed over item by item, so they use LISTED, and the name each in the call
// refers to the variable that macro declares. Its second callback empties what was gathered, and
// an error replaces any items already received. Empty filters are left out of the query, and those
// given are sorted by name: category, status and sprint are passed in that order but arrive as
// category_id, kind, sprint_id, status_id. A blank in a path becomes %20.
const Exchange kRequirements[] = {
    {"RequirementsUnfiltered", LISTED(Requirement, Requirements(ctx, P, "", "", "", "", each)), "GET", in("/requirements"), "", "",
     R"("identifier":"NFR-3")"},
    {"RequirementsOfAKind", LISTED(Requirement, Requirements(ctx, P, "task", "", "", "", each)), "GET", in("/requirements"), "kind=task", "",
     R"("identifier":"MT-1")"},
    {"RequirementsFullyFiltered",
     LISTED(Requirement, Requirements(ctx, P, "requirement", kFunctional, kInProgress, kSprint12, each)), "GET",
     in("/requirements"),
     "category_id=" + kFunctional + "&kind=requirement&sprint_id=" + kSprint12 + "&status_id=" + kInProgress, "",
     R"([{"id":")" + kFR2},
    {"Requirement", CALL(Requirement(ctx, P, "FR-2")), "GET", in("/requirements/FR-2"), "", "",
     R"("title":"Split by shares or exact amounts")"},
    {"RequirementWithBlank", CALL(Requirement(ctx, P, "FR 2")), "GET", in("/requirements/FR%202"), "", "", "HTTP 404"},
    {"RequirementChildren", CALL(RequirementChildren(ctx, P, kFR1)), "GET", in("/requirements/" + kFR1 + "/children"),
     "", "", R"("identifier":"MT-1")"},
    {"RequirementAssignees", CALL(RequirementAssignees(ctx, P, kFR2)), "GET",
     in("/requirements/" + kFR2 + "/assignees"), "", "", R"([{"user_id":"8d891270-f136-5da9-899a-26dbbd82431b"}])"},
    {"RequirementCapabilityLinks", CALL(RequirementCapabilityLinks(ctx, P, kFR1)), "GET",
     in("/requirements/" + kFR1 + "/capabilities"), "", "", R"({"capability_id":")" + kSplitting},
    {"RequirementTestCases", CALL(RequirementTestCases(ctx, P, kFR1)), "GET",
     in("/requirements/" + kFR1 + "/test-cases"), "", "", R"({"id":")" + kTestSplit},
    {"RequirementDefects", CALL(RequirementDefects(ctx, P, kFR1)), "GET", in("/requirements/" + kFR1 + "/defects"), "",
     "", R"("identifier":"DF-1")"},
    {"CreateRequirement",
     CALL(CreateRequirement(ctx, P, {.Kind = "task", .ParentID = kFR1, .Title = "Round half cents"})), "POST",
     in("/requirements"), "", R"({"kind":"task","parent_id":")" + kFR1 + R"(","title":"Round half cents"})",
     R"("identifier":"MT-6")"},
    {"UpdateRequirement", CALL(UpdateRequirement(ctx, P, "FR-3", {.StatusID = kInProgress, .IsActive = true})), "PATCH",
     in("/requirements/FR-3"), "", R"({"status_id":")" + kInProgress + R"(","is_active":true})",
     R"("status_id":")" + kInProgress},
};

// Setting Description to "" must send the key with an empty value, while fields left unset are
// omitted; otherwise a caller could not clear a text without touching the rest. Linking names the
// capability in the body, unlinking names it in the path and sends no body.
const Exchange kConstraints[] = {
    {"Constraints", CALL(Constraints(ctx, P)), "GET", in("/constraints"), "", "", R"("identifier":"UX-1")"},
    {"Constraint", CALL(Constraint(ctx, P, "AC-2")), "GET", in("/constraints/AC-2"), "", "", R"("id":")" + kAC2},
    {"ConstraintCapabilityLinks", CALL(ConstraintCapabilityLinks(ctx, P, kAC1)), "GET",
     in("/constraints/" + kAC1 + "/capabilities"), "", "", R"({"capability_id":")" + kSplitting},
    {"CreateConstraint", CALL(CreateConstraint(ctx, P, {.Title = "No PII in logs", .ComplianceState = "violated"})),
     "POST", in("/constraints"), "", R"({"title":"No PII in logs","compliance_state":"violated"})",
     R"("identifier":"AC-3")"},
    {"UpdateConstraint", CALL(UpdateConstraint(ctx, P, "AC-1", {.Description = ""})), "PATCH", in("/constraints/AC-1"),
     "", R"({"description":""})", R"("description":"")"},
    {"LinkConstraintCapability", CALL(LinkConstraintCapability(ctx, P, kAC1, kCurrencyDisplay)), "POST",
     in("/constraints/" + kAC1 + "/capabilities"), "", R"({"capability_id":")" + kCurrencyDisplay + R"("})", "ok"},
    {"UnlinkConstraintCapability", CALL(UnlinkConstraintCapability(ctx, P, kAC1, kSplitting)), "DELETE",
     in("/constraints/" + kAC1 + "/capabilities/" + kSplitting), "", "", "ok"},
};

// The link call takes the target's type before its ID, yet the body has target_id first. As bodies
// are compared as text, changing how that object is built would break the row.
const Exchange kDefects[] = {
    {"Defects", CALL(Defects(ctx, P)), "GET", in("/defects"), "", "", R"("identifier":"DF-6")"},
    {"Defect", CALL(Defect(ctx, P, "DF-3")), "GET", in("/defects/DF-3"), "", "", R"("id":")" + kDF3},
    {"DefectLinks", CALL(DefectLinks(ctx, P, kDF1)), "GET", in("/defects/" + kDF1 + "/links"), "", "",
     R"("target_type":"requirement","target_id":")" + kFR1},
    {"DefectAssignees", CALL(DefectAssignees(ctx, P, kDF3)), "GET", in("/defects/" + kDF3 + "/assignees"), "", "",
     R"({"user_id":"45e5e1b0-c9f5-5113-9939-617109ce5c17"})"},
    {"CreateDefect", CALL(CreateDefect(ctx, P, {.Title = "Crash on empty group", .Criticality = "high"})), "POST",
     in("/defects"), "", R"({"title":"Crash on empty group","criticality":"high"})", R"("identifier":"DF-7")"},
    {"UpdateDefect", CALL(UpdateDefect(ctx, P, "DF-1", {.StatusID = kFixed})), "PATCH", in("/defects/DF-1"), "",
     R"({"status_id":")" + kFixed + R"("})", R"("status_id":")" + kFixed},
    {"AddDefectLink", CALL(AddDefectLink(ctx, P, kDF3, "test_case", kTestAdd)), "POST",
     in("/defects/" + kDF3 + "/links"), "", R"({"target_id":")" + kTestAdd + R"(","target_type":"test_case"})", "ok"},
};

// An empty ComponentID is sent, both on create and on update, and comes back empty: the capability
// then belongs to no component. Several rows need kCurrencyDisplay although another deletes it,
// which works only because each test starts from the seed again.
const Exchange kStructure[] = {
    {"CreateComponent", CALL(CreateComponent(ctx, P, {.Name = "Worker"})), "POST", in("/components"), "",
     R"({"name":"Worker"})", R"("name":"Worker")"},
    {"UpdateComponent", CALL(UpdateComponent(ctx, P, kAPIServer, {.Description = ""})), "PATCH",
     in("/components/" + kAPIServer), "", R"({"description":""})", R"("name":"API server","description":"")"},
    {"DeleteComponent", CALL(DeleteComponent(ctx, P, kMobileApp)), "DELETE", in("/components/" + kMobileApp), "", "",
     "ok"},
    {"CreateCapability", CALL(CreateCapability(ctx, P, {.Name = "Receipts", .ComponentID = ""})), "POST",
     in("/capabilities"), "", R"({"name":"Receipts","component_id":""})", R"("component_id":"","name":"Receipts")"},
    {"UpdateCapability", CALL(UpdateCapability(ctx, P, kSplitting, {.ComponentID = ""})), "PATCH",
     in("/capabilities/" + kSplitting), "", R"({"component_id":""})",
     R"("component_id":"","name":"Expense splitting")"},
    {"DeleteCapability", CALL(DeleteCapability(ctx, P, kCurrencyDisplay)), "DELETE",
     in("/capabilities/" + kCurrencyDisplay), "", "", "ok"},
    {"CapabilityRequirementLinks", CALL(CapabilityRequirementLinks(ctx, P, kSplitting)), "GET",
     in("/capabilities/" + kSplitting + "/requirements"), "", "", R"({"requirement_id":")" + kFR1},
    {"CapabilityTestCases", CALL(CapabilityTestCases(ctx, P, kSplitting)), "GET",
     in("/capabilities/" + kSplitting + "/test-cases"), "", "", R"({"id":")" + kTestSplit},
    {"CapabilityDefects", CALL(CapabilityDefects(ctx, P, kCurrencyDisplay)), "GET",
     in("/capabilities/" + kCurrencyDisplay + "/defects"), "", "", R"("identifier":"DF-4")"},
    {"LinkCapabilityRequirement", CALL(LinkCapabilityRequirement(ctx, P, kCurrencyDisplay, kFR2)), "POST",
     in("/capabilities/" + kCurrencyDisplay + "/requirements"), "", R"({"requirement_id":")" + kFR2 + R"("})", "ok"},
    {"UnlinkCapabilityRequirement", CALL(UnlinkCapabilityRequirement(ctx, P, kSplitting, kFR1)), "DELETE",
     in("/capabilities/" + kSplitting + "/requirements/" + kFR1), "", "", "ok"},
};

// A revision of 0 means "not given" in a diff: (0, 2) sends just to=2 and the service compares
// from revision 1, (1, 3) sends from=1&to=3, and (0, 0) sends no query. In a query a blank becomes
// "+", unlike the %20 of a path. The kind of a link picks the path, so "test_case" turns into
// /test-cases. References such as DOC-3 go into the path as given; the client does not turn them
// into IDs.
const Exchange kDocuments[] = {
    {"DocumentsFiltered", CALL(Documents(ctx, P, "superseded", "markdown", "split rules", true)), "GET",
     in("/documents"), "body=true&format=markdown&q=split+rules&state=superseded", "", R"("identifier":"DOC-5")"},
    {"Document", CALL(Document(ctx, P, "DOC-1")), "GET", in("/documents/DOC-1"), "", "", R"("revision":3)"},
    {"DocumentRevisions", CALL(DocumentRevisions(ctx, P, kDOC1)), "GET", in("/documents/" + kDOC1 + "/revisions"), "",
     "", R"("title":"Split rules v2")"},
    {"DocumentRevision", CALL(DocumentRevision(ctx, P, kDOC1, 2)), "GET", in("/documents/" + kDOC1 + "/revisions/2"),
     "", "", R"({"revision":2,"title":"Split algorithm")"},
    {"DocumentDiffToOnly", CALL(DocumentDiff(ctx, P, kDOC1, 0, 2)), "GET", in("/documents/" + kDOC1 + "/diff"), "to=2",
     "", R"({"from":{"revision":1,)"},
    {"DocumentDiffBoth", CALL(DocumentDiff(ctx, P, kDOC1, 1, 3)), "GET", in("/documents/" + kDOC1 + "/diff"),
     "from=1&to=3", "", R"("to":{"revision":3,)"},
    {"DocumentDiffLatest", CALL(DocumentDiff(ctx, P, kDOC1, 0, 0)), "GET", in("/documents/" + kDOC1 + "/diff"), "", "",
     R"("title_changed":false)"},
    {"DocumentRequirementLinks", CALL(DocumentLinks(ctx, P, kDOC1, "requirement")), "GET",
     in("/documents/" + kDOC1 + "/requirements"), "", "", R"("identifier":"FR-2")"},
    {"DocumentTestCaseLinks", CALL(DocumentLinks(ctx, P, kDOC1, "test_case")), "GET",
     in("/documents/" + kDOC1 + "/test-cases"), "", "", R"("test_identifier":"example.com/app/calc.TestSplitEvenly")"},
    {"DocumentConstraintLinks", CALL(DocumentLinks(ctx, P, "1a0b6a56-dfa3-5611-8f1f-921c8ae1f19a", "constraint")),
     "GET", in("/documents/1a0b6a56-dfa3-5611-8f1f-921c8ae1f19a/constraints"), "", "", R"("identifier":"AC-1")"},
    {"CreateDocument",
     CALL(CreateDocument(ctx, P, {.Title = "Rate limits", .Body = "# Limits\n", .Format = "markdown"})), "POST",
     in("/documents"), "", R"({"title":"Rate limits","body":"# Limits\n","format":"markdown"})",
     R"("identifier":"DOC-8")"},
    {"UpdateDocument", CALL(UpdateDocument(ctx, P, "DOC-3", {.State = "current", .MilestoneID = ""})), "PATCH",
     in("/documents/DOC-3"), "", R"({"state":"current","milestone_id":""})", R"("state":"current")"},
    {"DeleteDocument", CALL(DeleteDocument(ctx, P, "DOC-7")), "DELETE", in("/documents/DOC-7"), "", "", "ok"},
    {"RestoreDocument", CALL(RestoreDocument(ctx, P, kDOC1, 1)), "POST", in("/documents/" + kDOC1 + "/restore"), "",
     R"({"revision":1})", R"("title":"Split rules v2")"},
    {"LinkDocument", CALL(LinkDocument(ctx, P, kDOC3, "constraint", kAC1)), "POST",
     in("/documents/" + kDOC3 + "/constraints"), "", R"({"target_id":")" + kAC1 + R"("})", "ok"},
    {"UnlinkDocument", CALL(UnlinkDocument(ctx, P, kDOC1, "test_case", kTestSplit)), "DELETE",
     in("/documents/" + kDOC1 + "/test-cases/" + kTestSplit), "", "", "ok"},
};

// The owner's type and ID go into the query when reading and into the body when writing, so both
// rows use the same /comments path.
const Exchange kComments[] = {
    {"Comments", CALL(Comments(ctx, P, "requirement", kFR2)), "GET", in("/comments"),
     "owner_id=" + kFR2 + "&owner_type=requirement", "", "refuse zero shares."},
    {"CreateComment", CALL(CreateComment(ctx, P, "defect", kDF1, "Seen on iOS too")), "POST", in("/comments"), "",
     R"({"body":"Seen on iOS too","owner_id":")" + kDF1 + R"(","owner_type":"defect"})", R"("body":"Seen on iOS too")"},
};

// In a query value the slashes of a test identifier are escaped as %2F. The ingest row sends a
// nested list and asks for a dry run, so its answer must say that nothing was recorded. Its
// expected body is two adjacent literals which the compiler joins without a gap. The progress row
// checks only that a verdict is present, not which one. The specification is plain text, so its
// row looks for a bare word.
const Exchange kTests[] = {
    {"TestCases", CALL(TestCases(ctx, P, "example.com/app/calc.TestSplitEvenly")), "GET", in("/test-cases"),
     "test_identifier=example.com%2Fapp%2Fcalc.TestSplitEvenly", "", R"([{"id":")" + kTestSplit},
    {"TestCase", CALL(TestCase(ctx, P, kTestAdd)), "GET", in("/test-cases/" + kTestAdd), "", "",
     R"("test_identifier":"example.com/app/calc.TestAdd")"},
    {"TestCaseRequirements", CALL(TestCaseRequirements(ctx, P, kTestAdd)), "GET",
     in("/test-cases/" + kTestAdd + "/requirements"), "", "",
     R"({"requirement_id":")" + kNFR2 + R"(","link_type":"definition_of_done"})"},
    {"TestCaseEnvironments", CALL(TestCaseEnvironments(ctx, P, kTestSplit)), "GET",
     in("/test-cases/" + kTestSplit + "/environments"), "", "",
     R"(["f086aeb4-fdd5-5d99-b6e6-284ab29083a3","0970ccbb-e0a9-5e5b-b9e8-7f329ca6e8bf"])"},
    {"TestCaseResults", CALL(TestCaseResults(ctx, P, kTestSplit)), "GET", in("/test-cases/" + kTestSplit + "/results"),
     "", "", R"("environment_name":"darwin-arm64","status":"failed","defect_id":")" + kDF1},
    {"TestCaseDefects", CALL(TestCaseDefects(ctx, P, kTestSplit)), "GET", in("/test-cases/" + kTestSplit + "/defects"),
     "", "", R"("identifier":"DF-1")"},
    {"CreateTestCase",
     CALL(CreateTestCase(ctx, P,
                         {.Title = "TestRound", .ExecutionMode = "automatic", .TestIdentifier = "calc.TestRound"})),
     "POST", in("/test-cases"), "",
     R"({"title":"TestRound","execution_mode":"automatic","test_identifier":"calc.TestRound"})",
     R"("test_identifier":"calc.TestRound")"},
    {"UpdateTestCase", CALL(UpdateTestCase(ctx, P, kTestSplit, {.CapabilityID = ""})), "PATCH",
     in("/test-cases/" + kTestSplit), "", R"({"capability_id":""})", R"("capability_id":"")"},
    {"LinkTestCaseRequirement", CALL(LinkTestCaseRequirement(ctx, P, kTestAdd, kFR2)), "POST",
     in("/test-cases/" + kTestAdd + "/requirements"), "", R"({"requirement_id":")" + kFR2 + R"("})", "ok"},
    {"UnlinkTestCaseRequirement", CALL(UnlinkTestCaseRequirement(ctx, P, kTestSplit, kFR1)), "DELETE",
     in("/test-cases/" + kTestSplit + "/requirements/" + kFR1), "", "", "ok"},
    {"CampaignProgress", CALL(CampaignProgress(ctx, P, kRelease09)), "GET",
     in("/campaigns/" + kRelease09 + "/progress"), "", "", R"("verdict":")"},
    {"CampaignResults", CALL(CampaignResults(ctx, P, kRelease09)), "GET", in("/campaigns/" + kRelease09 + "/results"),
     "", "", R"({"id":"2fe7393d-2dbe-5ac1-af57-aee440494f89")"},
    {"IngestTestRun",
     CALL(IngestTestRun(ctx, P,
                        {.Source = "gotest",
                         .Environment = "linux-amd64",
                         .DryRun = true,
                         .Results = {{.TestIdentifier = "example.com/app/calc.TestSplitEvenly",
                                      .Status = "passed",
                                      .DurationMS = 12}}})),
     "POST", in("/test-runs"), "",
     R"({"source":"gotest","environment":"linux-amd64","dry_run":true,"results":[{"test_identifier":)"
     R"("example.com/app/calc.TestSplitEvenly","status":"passed","duration_ms":12}]})",
     R"("recorded":false,"dry_run":true)"},
    {"Specification", CALL(Specification(ctx, P, true, true)), "GET", in("/specification"), "drafts=true&tasks=true",
     "", "Tally"},
};

// Makes the row's name the last part of the test's name, as in
// Documents/Endpoints.SendsTheRequestAndDecodesTheAnswer/DeleteDocument. gtest therefore needs
// names that are unique within a table and consist of letters, digits and underscores.
std::string named(const testing::TestParamInfo<Exchange>& info) { return info.param.name; }

// Each instantiation is a suite of its own for gtest, so these nine start and stop nine mock
// services, one after another. A new table runs only once it has a line here.
INSTANTIATE_TEST_SUITE_P(Identity, Endpoints, testing::ValuesIn(kIdentity), named);
INSTANTIATE_TEST_SUITE_P(Lookups, Endpoints, testing::ValuesIn(kLookups), named);
INSTANTIATE_TEST_SUITE_P(Requirements, Endpoints, testing::ValuesIn(kRequirements), named);
INSTANTIATE_TEST_SUITE_P(Constraints, Endpoints, testing::ValuesIn(kConstraints), named);
INSTANTIATE_TEST_SUITE_P(Defects, Endpoints, testing::ValuesIn(kDefects), named);
INSTANTIATE_TEST_SUITE_P(Structure, Endpoints, testing::ValuesIn(kStructure), named);
INSTANTIATE_TEST_SUITE_P(Documents, Endpoints, testing::ValuesIn(kDocuments), named);
INSTANTIATE_TEST_SUITE_P(Comments, Endpoints, testing::ValuesIn(kComments), named);
INSTANTIATE_TEST_SUITE_P(Tests, Endpoints, testing::ValuesIn(kTests), named);

// A separate fixture because these tests take no parameter and replace the service's answers with
// faults.
class Answers : public ServiceTest {};

// The specification is the one answer taken as it came: no envelope is
// looked for, and every byte is kept.
TEST_F(Answers, SpecificationIsTheRawBody) {
  // The text begins like an enveloped answer and goes on with CRLF, a two-byte UTF-8 letter, a tab
  // and blank last lines, so unwrapping, re-encoding or trimming would each change it.
  const std::string raw = "{\"data\":\"not an envelope\"}\r\n# Tally \xC3\xA4\t\n\n";
  // The fault stands in for the service's own answer to this method and path.
  mock_->fault({.Method = "GET", .Path = in("/specification"), .Status = 200, .Body = raw});
  base::Result<std::string> spec = owner().Specification(ctx, P, false, false);
  ASSERT_TRUE(spec.ok()) << spec.error().Message();
  EXPECT_EQ(*spec, raw);

  const json::Document log = mock_->requests();
  // Options that are false are left out of the query, not sent as drafts=false.
  EXPECT_EQ(log[0]["query"], "");
  // A request without a body must not announce a content type.
  EXPECT_EQ(log[0]["headers"].count("content-type"), 0u);

  // Only a success is taken raw. With an error status the same call must still read the JSON
  // error, or the caller would lose its code and message.
  mock_->fault({.Method = "GET",
                .Path = in("/specification"),
                .Status = 403,
                .Body = R"({"error":{"code":"forbidden","message":"viewers cannot export"}})"});
  spec = owner().Specification(ctx, P, false, false);
  ASSERT_FALSE(spec.ok());
  EXPECT_TRUE(client::IsForbidden(spec.error()));
  // The message is put together from the service's text, its error code and the HTTP status.
  EXPECT_EQ(spec.error().Message(), "viewers cannot export (forbidden, HTTP 403)");
}

// No content is success: nothing for a delete, an empty list or an empty
// record for a read.
TEST_F(Answers, NoContentIsSuccess) {
  mock_->fault({.Method = "DELETE", .Path = in("/documents/DOC-7"), .Status = 204});
  EXPECT_EQ(gave(owner().DeleteDocument(ctx, P, "DOC-7")), "ok");

  // A list call without content has to decode to an empty list, shown as "[]", and not to an error
  // about missing JSON.
  mock_->fault({.Method = "GET", .Path = in("/defects"), .Status = 204});
  EXPECT_EQ(gave(owner().Defects(ctx, P)), "[]");

  // The status is 200 this time, so it is the empty body that counts and not the code 204.
  mock_->fault({.Method = "GET", .Path = in("/defects/DF-1"), .Status = 200});
  base::Result<client::Defect> one = owner().Defect(ctx, P, "DF-1");
  ASSERT_TRUE(one.ok()) << one.error().Message();
  // The record has its default values, so an empty ID is how a caller can tell that nothing was
  // sent.
  EXPECT_EQ(one->ID, "");
}

}  // namespace
