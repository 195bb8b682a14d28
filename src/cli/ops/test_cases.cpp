// Test cases for the tests of a run, and the links of a test case.
#include "cli/ops/test_cases.h"

#include <algorithm>

#include "base/text.h"
#include "cli/ops/match.h"
#include "cli/ops/session.h"
#include "ingest/ingest.h"

namespace ops {

// Cuts the identifier at its last "/" again and again, from the nearest parent outwards. For
// "p.TestA/x/y" it looks up "p.TestA/x", then "p.TestA". The identifier itself is not looked up,
// so a test is not its own subtest. The std::less<> comparator lets the set be searched with a
// string_view, without building a string for each cut.
bool isSubtest(std::string_view identifier, const std::set<std::string, std::less<>>& run) {
  for (size_t slash = identifier.rfind('/'); slash != std::string_view::npos; slash = identifier.rfind('/')) {
    identifier = identifier.substr(0, slash);
    if (run.contains(identifier)) return true;
  }
  return false;
}

std::string testTitle(std::string_view identifier) {
  const size_t dot = identifier.rfind('.');
  const size_t slash = identifier.rfind('/');
  // The identifier stays whole when it has no dot, when its only dot comes first, or when a "/"
  // follows the last dot. In the last case the dot is not what separates the test name:
  // "example.com/app/calc.TestSplit/by_shares" ends in a subtest name.
  if (dot == std::string_view::npos || dot == 0 || (slash != std::string_view::npos && slash > dot)) {
    return std::string(identifier);
  }
  std::string_view qualifier = identifier.substr(0, dot);
  // Only slashes shorten the qualifier: "internal/calc" becomes "calc", while "com.acme.CalcTest"
  // has none and is kept whole.
  if (const size_t s = qualifier.rfind('/'); s != std::string_view::npos) qualifier.remove_prefix(s + 1);
  return std::string(identifier.substr(dot + 1)) + " (" + std::string(qualifier) + ")";
}

namespace {

// The identifiers of every result of a report, whatever their status.
base::Result<std::vector<std::string>> reportIdentifiers(const TestSync& in) {
  if (!in.Identifiers.empty()) return base::New("give test identifiers or a report, not both");
  const std::string style = in.IdentifierStyle.empty() ? "package" : in.IdentifierStyle;
  if (style != "package" && style != "name") return base::New("identifier_style must be \"package\" or \"name\"");
  base::StringReader reader(in.Report);
  base::Result<ingest::Parsed> parsed = ingest::Parse(reader, "auto", style);
  // Wrapping keeps the parser's error as the cause and puts the failing step in front of its
  // message.
  if (!parsed.ok()) return base::Wrap(parsed.error(), "read the report: " + parsed.error().Message());
  std::vector<std::string> out;
  for (report::Result& r : parsed->Report.Results) out.push_back(std::move(r.Identifier));
  return out;
}

// The placement to write for a named capability or component: its ID, or
// empty to clear it when unlinking the one the test case is filed under.
template <class Item>
base::Result<std::string> linkedID(const base::Result<Item>& item, std::string_view kind, const std::string& current,
                                  bool unlink) {
  if (!item.ok()) return item.error();
  if (!unlink) return item->ID;
  // A test case holds one ID of each kind, so unlinking a different item than the current one must
  // fail; otherwise it would clear a placement the caller did not name.
  if (current != item->ID) {
    return base::New("test case is not linked to " + std::string(kind) + " " + base::Quote(item->Name));
  }
  return std::string();
}

}  // namespace

// Works in three stages: collect the identifiers, resolve all names to IDs, then create what is
// missing. Since the lookups come before the first write, a misspelt capability or requirement
// fails with nothing created. A dry run passes through the same lookups and so reports the same
// errors.
base::Result<SyncResult> Session::SyncTestCases(Ctx ctx, const TestSync& in) {
  std::vector<std::string> identifiers = in.Identifiers;
  if (!base::TrimSpace(in.Report).empty()) {
    auto read = reportIdentifiers(in);
    if (!read.ok()) return read.error();
    identifiers = std::move(*read);
  }
  if (identifiers.empty()) return base::New("the report contains no tests");

  // Where the new test cases are filed, and what they verify.
  client::TestCaseCreate placement{.ExecutionMode = "automatic"};
  std::string requirementID;
  if (!in.Capability.empty()) {
    auto c = findCapability(ctx, in.Capability);
    if (!c.ok()) return c.error();
    placement.CapabilityID = c->ID;
  }
  if (!in.Component.empty()) {
    auto c = findComponent(ctx, in.Component);
    if (!c.ok()) return c.error();
    placement.ComponentID = c->ID;
  }
  if (!in.PyramidLevel.empty()) {
    auto levels = pyramidLevels(ctx);
    if (!levels.ok()) return levels.error();
    const std::string trimmed(base::TrimSpace(in.PyramidLevel));
    // The two getters supply the ID and name of a level, and the last lambda compares the name
    // with the trimmed text. It captures trimmed by reference, so that string must outlive the
    // call.
    auto level = match<client::PyramidLevel>(
        "pyramid level", in.PyramidLevel, **levels, [](const auto& l) { return l.ID; },
        [](const auto& l) { return l.Name; },
        [&](const client::PyramidLevel& l) { return base::EqualFold(l.Name, trimmed); });
    if (!level.ok()) return level.error();
    placement.PyramidLevelID = level->ID;
  }
  if (!in.Requirement.empty()) {
    auto r = requirement(ctx, in.Requirement, "requirement");
    if (!r.ok()) return r.error();
    requirementID = r->ID;
  }

  auto all = C.TestCases(ctx, ProductID, "");
  if (!all.ok()) return all.error();
  std::set<std::string, std::less<>> known;
  for (const client::TestCase& t : *all) {
    // Test cases without a test identifier cannot match a test of the run and are left out.
    if (!t.TestIdentifier.empty()) known.insert(t.TestIdentifier);
  }
  // Must be complete before the loop below, because a subtest may be listed ahead of its parent.
  std::set<std::string, std::less<>> run;
  for (const std::string& id : identifiers) run.emplace(base::TrimSpace(id));

  SyncResult result{.DryRun = in.DryRun};
  std::set<std::string, std::less<>> handled;
  std::vector<std::string> missing;
  for (const std::string& raw : identifiers) {
    const std::string id(base::TrimSpace(raw));
    // Blank entries, repeats and subtests count neither as existing nor as missing. With
    // "p.TestA/x", "p.TestA" and "p.TestA" again, only one "p.TestA" is handled.
    if (id.empty() || handled.contains(id) || isSubtest(id, run)) continue;
    handled.insert(id);
    if (known.contains(id)) {
      ++result.Existing;
    } else {
      missing.push_back(id);
    }
  }
  // Makes the creation order independent of the order in the report.
  std::sort(missing.begin(), missing.end());

  for (const std::string& id : missing) {
    client::TestCaseCreate create = placement;
    create.Title = testTitle(id);
    create.TestIdentifier = id;
    // Nothing is written here, so the entry has no ID and names no component, capability or
    // pyramid level.
    if (in.DryRun) {
      result.Created.push_back({.Title = create.Title, .Mode = create.ExecutionMode, .TestIdentifier = id});
      continue;
    }
    auto created = C.CreateTestCase(ctx, ProductID, create);
    if (!created.ok()) return created.error();
    if (!requirementID.empty()) {
      // The test case already exists at this point, so the error says so instead of suggesting
      // that nothing happened.
      if (base::Error e = C.LinkTestCaseRequirement(ctx, ProductID, created->ID, requirementID)) {
        return base::Wrap(e, "test case " + id + " was created, but linking it to " + in.Requirement +
                                 " failed: " + e.Message());
      }
    }
    auto summary = testCaseSummaries(ctx, {*created});
    if (!summary.ok()) return summary.error();
    // front() is valid because testCaseSummaries returns one summary for each test case, and it
    // was given exactly one.
    result.Created.push_back(std::move(summary->front()));
  }
  return result;
}

// Resolves the test case and every named item before writing, so an unknown name or a wrong unlink
// changes nothing. The requirement link is written first and the placement second; if the first
// write fails, the second is not tried. The returned detail is read anew after the writes.
base::Result<TestCaseDetail> Session::LinkTestCase(Ctx ctx, const TestCaseLinks& in) {
  if (in.Requirement.empty() && in.Capability.empty() && in.Component.empty()) {
    return base::New("name a requirement, capability or component");
  }
  auto test = findTestCase(ctx, in.TestCase);
  if (!test.ok()) return test.error();
  std::string requirementID;
  if (!in.Requirement.empty()) {
    auto r = requirement(ctx, in.Requirement, "requirement");
    if (!r.ok()) return r.error();
    requirementID = r->ID;
  }
  client::TestCasePatch patch;
  if (!in.Capability.empty()) {
    auto id = linkedID(findCapability(ctx, in.Capability), "capability", test->CapabilityID, in.Unlink);
    if (!id.ok()) return id.error();
    patch.CapabilityID = *id;
  }
  if (!in.Component.empty()) {
    auto id = linkedID(findComponent(ctx, in.Component), "component", test->ComponentID, in.Unlink);
    if (!id.ok()) return id.error();
    patch.ComponentID = *id;
  }

  if (!requirementID.empty()) {
    base::Error e = in.Unlink ? C.UnlinkTestCaseRequirement(ctx, ProductID, test->ID, requirementID)
                              : C.LinkTestCaseRequirement(ctx, ProductID, test->ID, requirementID);
    if (e) return e;
  }
  // Tests whether a field was set, not whether it has text: an unlink sets an empty string, which
  // still has to be sent to clear the placement.
  if (patch.CapabilityID || patch.ComponentID) {
    auto changed = C.UpdateTestCase(ctx, ProductID, test->ID, patch);
    if (!changed.ok()) return changed.error();
  }
  return ShowTestCase(ctx, test->ID);
}

}  // namespace ops
