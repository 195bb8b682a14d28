// Test cases, their coverage of requirements, and the testing campaigns
// with their results. Test cases and campaigns are addressed by full ID.
#include <algorithm>

#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace test_cases_endpoints {
namespace {

// The product's placeholder in the route is not counted by c.param: in
// /products/{}/test-cases/{}/requirements/{}, param(0) is the test case and param(1) the
// requirement. The pointer leads into the model's own list, so what update writes through it
// changes the stored test case.
base::Result<client::TestCase*> byID(Call& c) {
  return Need(FindByID(c.p().TestCases, c.param(0)), "test case", c.param(0));
}

// Serves the two campaign routes, where param(0) is the campaign's ID rather than a test case's.
base::Result<client::Campaign*> campaign(Call& c) {
  return Need(FindByID(c.p().Campaigns, c.param(0)), "campaign", c.param(0));
}

base::Result<Reply> list(Call& c) {
  const std::string testIdentifier = c.q("test_identifier");
  std::vector<client::TestCase> out;
  for (const auto& t : c.p().TestCases) {
    // An empty filter lets every test case through; otherwise the identifier must match exactly,
    // case included.
    if (testIdentifier.empty() || t.TestIdentifier == testIdentifier) out.push_back(t);
  }
  return ListOf(out, [&](const client::TestCase& t) { return TestCaseAnswer(c.p(), t); });
}

base::Result<Reply> get(Call& c) {
  auto t = byID(c);
  if (!t.ok()) return t.error();
  return Data(TestCaseAnswer(c.p(), **t));
}

base::Result<Reply> requirements(Call& c) {
  auto t = byID(c);
  if (!t.ok()) return t.error();
  std::vector<client::TestCaseRequirement> out;
  for (const auto& l : c.p().TestCaseRequirements) {
    if (l.TestCaseID == (*t)->ID) out.push_back(l);
  }
  return Data(out);
}

base::Result<Reply> linkRequirement(Call& c) {
  // The role is checked before anything is looked up, so a caller without it gets the same refusal
  // whether or not the test case exists.
  if (base::Error e = c.require(Role::Developer, "linking test cases")) return e;
  ProductModel& p = c.p();
  auto t = byID(c);
  if (!t.ok()) return t.error();
  auto body = c.decode<client::RequirementIDBody>();
  if (!body.ok()) return body.error();
  // This ID comes from the body, not the path, so the error is tied to the requirement_id field
  // instead of reading as a missing resource.
  auto r = NeedInBody(FindByID(p.Requirements, body->RequirementID), "requirement_id", body->RequirementID);
  if (!r.ok()) return r.error();
  for (const auto& l : p.TestCaseRequirements) {
    // Linking twice succeeds without adding a second entry, so a client can repeat the request.
    if (l.TestCaseID == (*t)->ID && l.RequirementID == (*r)->ID) return NoContent();
  }
  StoredTestCaseRequirement link;
  link.RequirementID = (*r)->ID;
  link.LinkType = "requirement";
  link.TestCaseID = (*t)->ID;
  p.TestCaseRequirements.push_back(link);
  return NoContent();
}

base::Result<Reply> unlinkRequirement(Call& c) {
  if (base::Error e = c.require(Role::Developer, "unlinking test cases")) return e;
  auto t = byID(c);
  if (!t.ok()) return t.error();
  // The requirement ID from the path is compared with the links only and is not looked up among
  // the requirements, so an unknown requirement and one that is merely not linked are treated
  // alike.
  return RemoveLinks(
      c.p().TestCaseRequirements,
      [&](const StoredTestCaseRequirement& l) { return l.TestCaseID == (*t)->ID && l.RequirementID == c.param(1); },
      "the test case is not linked to requirement " + base::Quote(c.param(1)));
}

// The IDs of the runtime environments the test case runs in.
base::Result<Reply> environments(Call& c) {
  auto t = byID(c);
  if (!t.ok()) return t.error();
  std::vector<std::string> out;
  for (const auto& e : c.p().TestCaseEnvironments) {
    if (e.TestCaseID == (*t)->ID) out.push_back(e.EnvironmentID);
  }
  return Data(out);
}

// Covers every campaign and environment, so one test case can appear several times;
// campaignResults is the same list cut by campaign instead.
base::Result<Reply> results(Call& c) {
  auto t = byID(c);
  if (!t.ok()) return t.error();
  std::vector<client::CampaignResult> out;
  for (const auto& r : c.p().Results) {
    if (r.TestCaseID == (*t)->ID) out.push_back(r);
  }
  return Data(out);
}

base::Result<Reply> defects(Call& c) {
  auto t = byID(c);
  if (!t.ok()) return t.error();
  return Data(DefectsLinkedTo(c.p(), "test_case", (*t)->ID));
}

// The placement a write names; "" clears it.
base::Error checkPlacement(const ProductModel& p, const std::string& component, const std::string& capability,
                           const std::string& pyramidLevel) {
  // Empty IDs skip their check. The order is component, capability, pyramid level, and only the
  // first bad one is reported.
  if (!component.empty() && FindByID(p.Components, component) == nullptr) {
    return Invalid("component_id " + base::Quote(component) + " names no component");
  }
  if (!capability.empty() && FindByID(p.Capabilities, capability) == nullptr) {
    return Invalid("capability_id " + base::Quote(capability) + " names no capability");
  }
  if (!pyramidLevel.empty() && FindByID(p.PyramidLevels, pyramidLevel) == nullptr) {
    return Invalid("pyramid_level_id " + base::Quote(pyramidLevel) + " names no pyramid level");
  }
  return {};
}

// Test identifiers are unique in a product: results are recorded by them.
base::Result<Reply> create(Call& c) {
  if (base::Error e = c.require(Role::Developer, "creating test cases")) return e;
  ProductModel& p = c.p();
  auto body = c.decode<client::TestCaseCreate>();
  if (!body.ok()) return body.error();
  // The trimmed title is the one stored, and a title of blanks alone counts as missing.
  const std::string title = Trimmed(body->Title);
  if (title.empty()) return Invalid("title is required");
  if (!IsExecutionMode(body->ExecutionMode)) {
    return Invalid("execution_mode must be manual or automatic, not " + base::Quote(body->ExecutionMode));
  }
  if (base::Error e = checkPlacement(p, body->ComponentID, body->CapabilityID, body->PyramidLevelID)) return e;
  // Test cases without an identifier are exempt from the uniqueness rule, so there may be many of
  // them.
  if (!body->TestIdentifier.empty()) {
    for (const auto& t : p.TestCases) {
      if (t.TestIdentifier == body->TestIdentifier) {
        return Conflict("a test case with the test identifier " + base::Quote(body->TestIdentifier) +
                        " exists already");
      }
    }
  }
  // Built only after every check has passed, so a refused request uses up no ID and leaves the
  // model as it was.
  client::TestCase t{.ID = c.newID(),
                     .ComponentID = body->ComponentID,
                     .CapabilityID = body->CapabilityID,
                     .Title = title,
                     .Description = body->Description,
                     .ExecutionMode = body->ExecutionMode,
                     .TestIdentifier = body->TestIdentifier,
                     .PyramidLevelID = body->PyramidLevelID};
  p.TestCases.push_back(t);
  return Data(TestCaseAnswer(p, t), 201);
}

base::Result<Reply> update(Call& c) {
  if (base::Error e = c.require(Role::Developer, "changing test cases")) return e;
  auto t = byID(c);
  if (!t.ok()) return t.error();
  auto body = c.decode<client::TestCasePatch>();
  if (!body.ok()) return body.error();
  // A field absent from the patch keeps its current value, while one present but empty clears it:
  // a component_id of "" with no capability_id removes the component and leaves the capability
  // alone.
  const std::string component = body->ComponentID.value_or((*t)->ComponentID);
  const std::string capability = body->CapabilityID.value_or((*t)->CapabilityID);
  // Checked before either field is assigned, so a refused patch changes nothing. The pyramid level
  // is passed as "" to skip its check, since this handler does not change it.
  if (base::Error e = checkPlacement(c.p(), component, capability, "")) return e;
  (*t)->ComponentID = component;
  (*t)->CapabilityID = capability;
  return Data(TestCaseAnswer(c.p(), **t));
}

// Counts per result status; test cases in the campaign's scope without
// any result count as "pending".
base::Result<Reply> progress(Call& c) {
  const ProductModel& p = c.p();
  auto camp = campaign(c);
  if (!camp.ok()) return camp.error();
  client::CampaignProgress out;
  // This counts results, not test cases: one that has results in three environments adds three.
  // Results of test cases outside the campaign's scope count too.
  for (const auto& r : p.Results) {
    if (r.CampaignID == (*camp)->ID) ++out.Counts[r.Status];
  }
  for (const auto& scope : p.CampaignTestCases) {
    if (scope.CampaignID != (*camp)->ID) continue;
    // One result in this campaign, in whatever environment and with whatever status, is enough to
    // keep a test case from being pending.
    const bool hasResult = std::any_of(p.Results.begin(), p.Results.end(), [&](const client::CampaignResult& r) {
      return r.CampaignID == scope.CampaignID && r.TestCaseID == scope.TestCaseID;
    });
    if (!hasResult) ++out.Counts["pending"];
  }
  // Looks before indexing because operator[] would insert a zero entry for each status asked
  // about, and those would show up in the answer.
  const auto count = [&](const char* status) { return out.Counts.contains(status) ? out.Counts[status] : 0; };
  // Counts is empty only when the campaign has neither results nor test cases in scope. With four
  // in scope and no results, pending is 4 and the verdict is in_progress.
  if (out.Counts.empty()) {
    out.Verdict = "not_started";
  } else if (count("failed") > 0) {
    // The worst status wins, so the order of these branches matters: five passed, two pending and
    // one failed is failing, not in_progress.
    out.Verdict = "failing";
  } else if (count("blocked") + count("retest") > 0) {
    out.Verdict = "at_risk";
  } else if (count("pending") > 0) {
    out.Verdict = "in_progress";
  } else {
    // Whatever remains ends up here, including a campaign whose results are all skipped.
    out.Verdict = "passing";
  }
  return Data(out);
}

base::Result<Reply> campaignResults(Call& c) {
  auto camp = campaign(c);
  if (!camp.ok()) return camp.error();
  std::vector<client::CampaignResult> out;
  for (const auto& r : c.p().Results) {
    if (r.CampaignID == (*camp)->ID) out.push_back(r);
  }
  return Data(out);
}

}  // namespace
}  // namespace test_cases_endpoints

void AddTestCaseEndpoints(Router& r) {
  using namespace test_cases_endpoints;
  r.Add("GET", "/products/{}/test-cases", list);
  r.Add("POST", "/products/{}/test-cases", create);
  r.Add("GET", "/products/{}/test-cases/{}", get);
  r.Add("PATCH", "/products/{}/test-cases/{}", update);
  r.Add("GET", "/products/{}/test-cases/{}/requirements", requirements);
  r.Add("POST", "/products/{}/test-cases/{}/requirements", linkRequirement);
  r.Add("DELETE", "/products/{}/test-cases/{}/requirements/{}", unlinkRequirement);
  r.Add("GET", "/products/{}/test-cases/{}/environments", environments);
  r.Add("GET", "/products/{}/test-cases/{}/results", results);
  r.Add("GET", "/products/{}/test-cases/{}/defects", defects);
  r.Add("GET", "/products/{}/campaigns/{}/progress", progress);
  r.Add("GET", "/products/{}/campaigns/{}/results", campaignResults);
}

}  // namespace mock
