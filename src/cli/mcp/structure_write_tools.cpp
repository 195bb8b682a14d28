/*
 * Fills the catalogue with the MCP tools that change components, capabilities, test case links and
 * constraints. Each registration names an input record, which fixes the input schema and the
 * decoding, and a lambda that runs one session operation. The lambda hands the result to shown,
 * which pairs the view with its Markdown renderer and so settles the output schema as well.
 * Registering sends nothing to the product: the lambdas are stored and run later, once per tool
 * call, with the session made for that call. Entries are appended, so the order of the
 * registrations is the order of the tools in the catalogue.
 */
#include "cli/mcp/catalogue.h"
#include "cli/render/quality.h"
#include "cli/render/requirements.h"
#include "cli/render/structure.h"
#include "cli/render/test_runs.h"

namespace mcp {
namespace {

// Each link and unlink pair shares its input and differs only in the
// direction the tool passes on.
auto linkCapability(bool unlink) {
  // The input comes by value, unlike in the other tools, because Unlink is set on it before the
  // operation runs. Whatever the decoded arguments held there is overwritten, so the tool's name
  // alone decides the direction.
  return [unlink](Ctx ctx, ops::Session& s, ops::CapabilityLinks in) {
    in.Unlink = unlink;
    return shown(s.LinkCapability(ctx, in), render::Capability);
  };
}

auto linkTestCase(bool unlink) {
  // unlink is captured by value because the lambda stays in the catalogue long after this function
  // has returned; a captured reference would dangle.
  return [unlink](Ctx ctx, ops::Session& s, ops::TestCaseLinks in) {
    in.Unlink = unlink;
    return shown(s.LinkTestCase(ctx, in), render::TestCase);
  };
}

// The role named in each description is text for the agent; nothing here checks it. A refusal
// comes back as the operation's error, to which toolError adds advice for 401 and 403.
void registerStructureTools(Catalogue& c, const handlers& h) {
  writeTool<ops::NewComponent>(
      c, h, Group::structure, "create_component", "Create a component",
      "Create a component, a structural part of the product. Requires the product owner role. Returns the component.",
      false, [](Ctx ctx, ops::Session& s, const ops::NewComponent& in) {
        // shown deduces the view type from both arguments, so a renderer written for another view
        // does not compile. A failed operation passes its error on and the renderer is not called.
        return shown(s.CreateComponent(ctx, in), render::Component);
      });
  // The flag after the description becomes IdempotentHint: true tells the host that repeating the
  // same call has no further effect, false, as for the create tools, that it may have one.
  writeTool<ops::ComponentChange>(
      c, h, Group::structure, "update_component", "Update a component",
      "Rename a component or change its description; omitted fields stay. Requires the product owner role.", true,
      [](Ctx ctx, ops::Session& s, const ops::ComponentChange& in) {
        return shown(s.UpdateComponent(ctx, in), render::Component);
      });
  writeTool<ops::NewCapability>(
      c, h, Group::structure, "create_capability", "Create a capability",
      "Create a capability (a testable feature area), under a component or at product level. Requires the product "
      "owner role.",
      false, [](Ctx ctx, ops::Session& s, const ops::NewCapability& in) {
        return shown(s.CreateCapability(ctx, in), render::Capability);
      });
  writeTool<ops::CapabilityChange>(
      c, h, Group::structure, "update_capability", "Update a capability",
      "Rename a capability, move it to another component (empty component: product level) or change its description; "
      "omitted fields stay. Requires the product owner role.",
      true, [](Ctx ctx, ops::Session& s, const ops::CapabilityChange& in) {
        return shown(s.UpdateCapability(ctx, in), render::Capability);
      });
  writeTool<ops::CapabilityLinks>(
      c, h, Group::structure, "link_capability", "Link items to a capability",
      "Link requirements (FR-12) and constraints (AC-3) to a capability, for traceability. Tasks cannot be linked. "
      "Requires the product owner role. Returns the capability with everything traced to it.",
      true, linkCapability(false));
  writeTool<ops::CapabilityLinks>(
      c, h, Group::structure, "unlink_capability", "Unlink items from a capability",
      "Remove the links between a capability and requirements or constraints. Requires the product owner role.", true,
      linkCapability(true));
}

void registerTestCaseTools(Catalogue& c, const handlers& h) {
  writeTool<ops::TestCaseLinks>(
      c, h, Group::quality, "link_test_case", "Link a test case",
      "Link a test case to the requirement it verifies, and/or set the capability or component it belongs to "
      "(replacing the current one). Requires the developer role. Returns the test case.",
      true, linkTestCase(false));
  writeTool<ops::TestCaseLinks>(
      c, h, Group::quality, "unlink_test_case", "Unlink a test case",
      "Remove a test case's link to a requirement, or clear its capability or component if it is the one named. "
      "Requires the developer role.",
      true, linkTestCase(true));
  writeTool<ops::TestSync>(
      c, h, Group::quality, "sync_test_cases", "Create test cases from a test run",
      "Create an automatic test case for every test in a run that has none yet, from a test report (go test -json or "
      "-v output, JUnit XML) or a list of test identifiers. Subtests roll up into their parent. Optionally files the "
      "new test cases under a capability or component, gives them a pyramid level, and links them to a requirement. "
      "Use dry_run first to review. Requires the developer role.",
      false, [](Ctx ctx, ops::Session& s, const ops::TestSync& in) {
        return shown(s.SyncTestCases(ctx, in), render::SyncSummary);
      });
}

// The group argument, not the function, decides where a tool is offered: constraints go to backlog
// although they are registered beside the structure and quality tools.
void registerConstraintTools(Catalogue& c, const handlers& h) {
  writeTool<ops::NewConstraint>(
      c, h, Group::backlog, "create_constraint", "Create a constraint",
      "Create a constraint, a rule the product must keep following (architecture, security, UX). Requires the "
      "product owner role. Returns the constraint with its identifier.",
      false, [](Ctx ctx, ops::Session& s, const ops::NewConstraint& in) {
        return shown(s.CreateConstraint(ctx, in), render::Constraint);
      });
  writeTool<ops::ConstraintChange>(
      c, h, Group::backlog, "update_constraint", "Update a constraint",
      "Change a constraint, e.g. record after a check whether it is met or violated (compliance); omitted fields "
      "stay. Requires the product owner role.",
      true, [](Ctx ctx, ops::Session& s, const ops::ConstraintChange& in) {
        return shown(s.UpdateConstraint(ctx, in), render::Constraint);
      });
}

}  // namespace

// Call this once per catalogue: addTool appends without looking for an equal name, so a second
// call would list each of these tools twice.
void registerStructureWriteTools(Catalogue& c, const handlers& h) {
  registerStructureTools(c, h);
  registerTestCaseTools(c, h);
  registerConstraintTools(c, h);
}

}  // namespace mcp
