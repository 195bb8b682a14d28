/*
 * These tests run a Session against a fake service that answers each method and path with canned
 * JSON, and check two things: what a call returns and how many requests it took. The request
 * counts matter as much as the values, since they show which lists are kept, shared or asked for
 * again. Answers have to be registered before the call that needs them; a path without one comes
 * back as HTTP 404. The fixture is built anew for each test, so no list loaded by one test is
 * visible to another.
 */
#include "cli/ops/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/concurrently.h"
#include "base/latch_testing.h"
#include "cli/ops/errors.h"
#include "cli/ops/fake_service_testing.h"

namespace ops {
namespace {

using testing::FakeService;

// Has to end in the ID the fixture gives its session, or the registered answers would sit under
// paths the session never asks for.
constexpr const char* kProduct = "/products/p1";

struct SessionTest : ::testing::Test {
  FakeService service;
  base::Context ctx;
  // Declared after the service because members are initialised in order and this one takes its
  // client from it.
  Session session{service.client(), "p1"};

  // The argument starts with its own slash: "/sprints" gives "/products/p1/sprints".
  std::string path(const std::string& rest) const { return kProduct + rest; }
};

TEST_F(SessionTest, ComponentsResolveByIDThenPrefixThenName) {
  service.on("GET", path("/components"),
             R"([{"id":"aaaa1111","name":"Payments"},{"id":"bbbb2222","name":"aaaa1111"},)"
             R"({"id":"cccc3333","name":"Login"},{"id":"dddd4444","name":"login"}])");
  // "aaaa1111" is the ID of one component and the name of another; the ID wins.
  EXPECT_EQ(session.findComponent(ctx, "aaaa1111")->Name, "Payments");
  // Names match with surrounding spaces dropped and case ignored.
  EXPECT_EQ(session.findComponent(ctx, " PAYMENTS ")->ID, "aaaa1111");
  EXPECT_EQ(session.findComponent(ctx, "bbbb")->Name, "aaaa1111");
  // Three characters are too few for an ID prefix, even though only cccc3333 starts with them; the
  // four of "bbbb" above were enough.
  EXPECT_EQ(session.findComponent(ctx, "ccc").error().Message(), "no component matches \"ccc\"");
  // An exact-case match does not break the tie: "login" is as ambiguous as "LOGIN" would be, and
  // the message lists both names.
  EXPECT_EQ(session.findComponent(ctx, "login").error().Message(), "\"login\" matches several components: Login, login");
  // Five lookups, two of them failing to resolve, cost one request.
  EXPECT_EQ(service.count("GET", path("/components")), 1);
}

TEST_F(SessionTest, TestCasesMatchTestIdentifiersExactly) {
  service.on("GET", path("/test-cases"),
             R"([{"id":"1234abcd-0000","title":"Adds","test_identifier":"pkg.TestAdd"},)"
             R"({"id":"9999ffff-0000","title":"Subtracts","test_identifier":"pkg.TestSub"}])");
  EXPECT_EQ(session.findTestCase(ctx, "pkg.TestAdd")->Title, "Adds");
  // Unlike names, test identifiers are case-sensitive, while the ID prefix on the next line still
  // ignores case.
  EXPECT_EQ(session.findTestCase(ctx, "PKG.TESTADD").error().Message(), "no test case matches \"PKG.TESTADD\"");
  EXPECT_EQ(session.findTestCase(ctx, "1234ABCD")->Title, "Adds");
}

TEST_F(SessionTest, DefectsByIdentifierGoStraightToTheService) {
  // The path holds the reference as typed, in lower case: the session trims it but leaves the case
  // to the service.
  service.on("GET", path("/defects/df-17"), R"({"id":"d1","identifier":"DF-17"})");
  EXPECT_EQ(session.findDefect(ctx, " df-17 ")->Identifier, "DF-17");
  // Nothing is registered for DF-9, so the service's 404 has to come out as the same kind of error
  // a failed list lookup gives.
  auto missing = session.findDefect(ctx, "DF-9");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Message(), "no defect matches \"DF-9\"");
  EXPECT_NE(missing.error().As<NotFoundError>(), nullptr);
  EXPECT_EQ(service.count("GET", path("/defects")), 0);

  // "abcdef" does not look like an identifier, so it is resolved as an ID prefix through the
  // defect list, which was not needed until now.
  service.on("GET", path("/defects"), R"([{"id":"abcdef01-x","identifier":"DF-1","title":"Crash"}])");
  EXPECT_EQ(session.findDefect(ctx, "abcdef")->Identifier, "DF-1");
}

TEST_F(SessionTest, StatusesCategoriesAndSprints) {
  // Listed as positions 3, 1, 2 so that the "known:" message below proves the statuses are sorted
  // by position.
  service.on("GET", path("/statuses?entity_type=requirement"),
             R"([{"id":"s3","name":"Done","position":3,"is_closed":true},{"id":"s1","name":"Open","position":1},)"
             R"({"id":"s2","name":"In Progress","position":2}])");
  service.on("GET", path("/categories?entity_type=requirement"), R"([{"id":"c1","entity_type":"requirement","name":"Functional","prefix":"FR"}])");
  service.on("GET", path("/categories?entity_type=task"), R"([{"id":"c2","entity_type":"task","name":"Maintenance","prefix":"MT"}])");
  service.on("GET", path("/categories?entity_type=constraint"), R"([{"id":"c3","entity_type":"constraint","name":"Security","prefix":"SC"}])");
  service.on("GET", path("/sprints"), R"([{"id":"sp1","name":"Sprint 1","status":"closed"}])");

  EXPECT_EQ(*session.statusID(ctx, "requirement", "in progress"), "s2");
  EXPECT_EQ(session.statusID(ctx, "requirement", "Blocked").error().Message(),
            "unknown status \"Blocked\"; known: Open, In Progress, Done");
  // Matches the prefix MT in any case; the next line finds a category by its name instead.
  EXPECT_EQ(*session.categoryID(ctx, "mt", {"requirement", "task"}), "c2");
  EXPECT_EQ(*session.categoryID(ctx, "functional", {"requirement", "task"}), "c1");
  // SC exists, but only for constraints. A category outside the kinds asked for is unknown, and
  // the message leaves it out.
  EXPECT_EQ(session.categoryID(ctx, "SC", {"requirement", "task"}).error().Message(),
            "unknown category \"SC\"; known: FR (Functional), MT (Maintenance)");
  // "current" in any case stands for the active sprint. The one sprint here is closed, yet it can
  // still be found by name.
  EXPECT_EQ(session.sprintID(ctx, "CURRENT").error().Message(), "no sprint is active");
  EXPECT_EQ(*session.sprintID(ctx, "sprint 1"), "sp1");
  EXPECT_NE(session.sprintID(ctx, "Sprint 9").error().As<NotFoundError>(), nullptr);
}

TEST_F(SessionTest, FailedLoadsAreRetriedAndForgetReloads) {
  // The final 1 limits this failure to one request; the next request gets the list registered
  // below.
  service.answer("GET", path("/capabilities"), {500, R"({"error":{"code":"x","message":"boom"}})", 1});
  service.on("GET", path("/capabilities"), R"([{"id":"k1","name":"Search"}])");
  EXPECT_EQ(session.findCapability(ctx, "Search").error().Message(), "boom (x, HTTP 500)");
  EXPECT_EQ(session.findCapability(ctx, "Search")->ID, "k1");
  EXPECT_EQ(session.findCapability(ctx, "search")->ID, "k1");
  // One failed and one good request. The failure was not kept, so the second lookup asked again,
  // and the third used the list that arrived.
  EXPECT_EQ(service.count("GET", path("/capabilities")), 2);
  session.forget({"capabilities"});
  EXPECT_EQ(session.findCapability(ctx, "k1")->Name, "Search");
  EXPECT_EQ(service.count("GET", path("/capabilities")), 3);
}

TEST_F(SessionTest, EachLookupListIsFetchedOncePerSession) {
  service.on("GET", path("/statuses?entity_type=requirement"), R"([{"id":"s1","name":"Open"}])");
  service.on("GET", path("/statuses?entity_type=defect"), R"([{"id":"d1","name":"New"}])");
  // An empty list is a valid answer and has to be remembered like any other, or each summary would
  // fetch it again.
  for (const char* type : {"requirement", "task", "constraint"}) {
    service.on("GET", path(std::string("/categories?entity_type=") + type), "[]");
  }
  service.on("GET", path("/sprints"), R"([{"id":"sp1","name":"S1","status":"active"}])");
  service.on("GET", path("/runtime-environments"), R"([{"id":"e1","name":"linux"}])");
  std::vector<client::Requirement> items(5);
  for (auto& r : items) r.SprintID = "sp1";
  for (const auto& r : items) ASSERT_TRUE(session.requirementSummary(ctx, r).ok());
  std::vector<client::Defect> defects(3);
  for (auto& d : defects) d.EnvironmentID = "e1";
  // Run twice to show that the lists are kept between calls, not just shared within one.
  ASSERT_TRUE(session.defectSummaries(ctx, defects).ok());
  ASSERT_TRUE(session.defectSummaries(ctx, defects).ok());
  const std::vector<std::string> requests = service.requests();
  EXPECT_EQ(requests.size(), 7u);  // two status and three category lists, sprints, environments
  // The total alone could hide one list fetched twice and another not at all.
  for (const auto& r : requests) EXPECT_EQ(std::count(requests.begin(), requests.end(), r), 1) << r;
}

// Lists loaded beside other work: a failed one is not asked for again by
// the parts that use it, which report that failure, until it is forgotten.
TEST_F(SessionTest, AListLoadedAheadKeepsItsFailure) {
  service.answer("GET", path("/capabilities"), {500, R"({"error":{"code":"x","message":"boom"}})", 1});
  service.on("GET", path("/capabilities"), R"([{"id":"k1","name":"Search"}])");
  service.on("GET", path("/components"), R"([{"id":"c1","name":"API"}])");
  client::Component found;
  // The work uses only the components, so the failed load of the capabilities beside it must not
  // fail the call.
  base::Error e = session.alongside(ctx, {[&] { return base::Store(session.findComponent(ctx, "API"), found); }},
                                    {Lookup::Capabilities, Lookup::Components});
  EXPECT_FALSE(e) << e.Message();
  EXPECT_EQ(service.count("GET", path("/capabilities")), 1);
  // The lookup inside the work and the load beside it ask for the same list and share one request.
  EXPECT_EQ(service.count("GET", path("/components")), 1);
  // A second request would have succeeded, so getting the old error twice proves that the failure
  // was kept.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(session.findCapability(ctx, "Search").error().Message(), "boom (x, HTTP 500)");
  EXPECT_EQ(service.count("GET", path("/capabilities")), 1);
  session.forget({"capabilities"});
  EXPECT_EQ(session.findCapability(ctx, "Search")->ID, "k1");
  EXPECT_EQ(service.count("GET", path("/capabilities")), 2);
}

// Callers that ask for a key while it loads wait for that one load and
// share its outcome, a failure too; a failure is not kept.
TEST_F(SessionTest, ConcurrentCallersShareOneLoad) {
  // The failing round has to come first: once 42 is kept under "answer", a later round would find
  // it and never load. Both rounds use the same session, so the second also shows that the first
  // one's failure was dropped.
  for (const bool fails : {true, false}) {
    std::atomic<int> loads = 0;
    base::testing::Latch started(8);
    std::vector<std::thread> callers;
    // Sized before the threads start, so each caller writes its own slot without a lock and no
    // slot moves.
    std::vector<base::Result<Shared<int>>> got(8, base::New("not run"));
    for (size_t i = 0; i < got.size(); ++i) {
      // The index is captured by value because the loop changes it while the threads run.
      callers.emplace_back([&, i] {
        started.arrive_and_wait();
        got[i] = session.cached<int>("answer", [&]() -> base::Result<int> {
          ++loads;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the others arrive meanwhile
          if (fails) return base::New("boom");
          return 42;
        });
      });
    }
    for (auto& t : callers) t.join();
    EXPECT_EQ(loads, 1);
    for (const auto& r : got) {
      if (fails) {
        EXPECT_EQ(r.error().Message(), "boom");
      } else {
        // The first star opens the result, the second the shared value inside it.
        EXPECT_EQ(**r, 42);
      }
    }
  }
}

// Parts that run at once share a failure, whichever asks first: the earlier
// part asks for the list only after a later part's load of it failed, and
// still reports that failure, not what a second request would have led to
// (here the failure of the milestones it goes on to fetch). The next run
// asks again.
TEST_F(SessionTest, PartsRunningAtOnceShareAFailedLoad) {
  service.answer("GET", path("/capabilities"), {500, R"({"error":{"code":"x","message":"boom"}})", 1});
  service.on("GET", path("/capabilities"), R"([{"id":"k1","name":"Search"}])");
  service.answer("GET", path("/milestones"), {500, R"({"error":{"code":"y","message":"later"}})"});
  base::testing::Latch failed(1);
  const base::Error e = base::Concurrently({
      [&] {
        failed.wait();
        if (auto found = session.findCapability(ctx, "Search"); !found.ok()) return found.error();
        return session.milestoneNames(ctx).error();
      },
      [&] {
        // The error is taken before the latch opens, so the other part cannot ask until this load
        // has failed.
        base::Error e = session.findCapability(ctx, "Search").error();
        failed.count_down();
        return e;
      },
  });
  EXPECT_EQ(e.Message(), "boom (x, HTTP 500)");
  EXPECT_EQ(service.count("GET", path("/capabilities")), 1);
  // The run is over, so this lookup sends the second request and gets the good answer.
  EXPECT_EQ(session.findCapability(ctx, "Search")->ID, "k1");
  EXPECT_EQ(service.count("GET", path("/capabilities")), 2);
}

TEST_F(SessionTest, ProductFailuresNameTheProduct) {
  auto p = session.Product(ctx);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().Message(), "product p1: not found (not_found, HTTP 404)");
  // The product's name is put in front of the message without losing the kind of error, so callers
  // can still test for it.
  EXPECT_TRUE(client::IsNotFound(p.error()));
}

TEST_F(SessionTest, RequirementKinds) {
  service.on("GET", path("/requirements/FR-12"), R"({"id":"r1","identifier":"FR-12","kind":"requirement"})");
  EXPECT_EQ(session.requirement(ctx, " FR-12 ", "")->ID, "r1");
  // FR-12 exists but is a requirement, so asking for a task finds nothing. An empty kind accepts
  // both, and the message names what was looked for.
  EXPECT_EQ(session.requirement(ctx, "FR-12", "task").error().Message(), "no task matches \"FR-12\"");
  EXPECT_EQ(session.requirement(ctx, "FR-99", "").error().Message(), "no requirement or task matches \"FR-99\"");
}

TEST_F(SessionTest, AuthorsAndAssignees) {
  service.on("GET", path("/members"), R"([{"user_id":"u1","username":"ann"},{"user_id":"u2","username":""}])");
  service.on("GET", path("/comments?owner_id=r1&owner_type=requirement"),
             R"([{"user_id":"u1","body":"a"},{"user_id":"","body":"b"},{"user_id":"0123456789abcdef","body":"c"}])");
  auto notes = session.comments(ctx, "requirement", "r1");
  ASSERT_TRUE(notes.ok());
  ASSERT_EQ(notes->size(), 3u);
  // The three fallbacks in turn: a member's username, "deleted user" for an empty user ID, and the
  // first eight characters of an ID that no member has.
  EXPECT_EQ((*notes)[0].Author, "ann");
  EXPECT_EQ((*notes)[1].Author, "deleted user");
  EXPECT_EQ((*notes)[2].Author, "user:01234567");
  auto people = session.assignees(ctx, [] {
    return base::Result<std::vector<client::Assignment>>(std::vector<client::Assignment>{{"u1"}, {""}, {"u2"}});
  });
  // Here an empty user ID stays empty rather than becoming "deleted user", and a member without a
  // username is shown by ID.
  EXPECT_EQ(*people, (std::vector<std::string>{"ann", "", "user:u2"}));
}

}  // namespace
}  // namespace ops
