/*
 * Registers the read tools for defects, test cases and the testing campaign. Each registration
 * ties an input type and the tool's texts to a function that asks the session for data and hands
 * the outcome to a renderer. Lists go through paged, single items through shownByRef.
 */
#include "cli/mcp/catalogue.h"
#include "cli/render/campaign.h"
#include "cli/render/quality.h"

namespace mcp {

// The campaign tool is registered here too but belongs to Group::campaigns, unlike the other four.
void addQualityTools(Catalogue& c, const handlers& h) {
  readTool<Paged<ops::DefectQuery>>(
      c, h, Group::quality, "list_defects", "List defects",
      "List defects, most critical first. Defects are referenced by their identifier, e.g. DF-17.",
      [](Ctx ctx, ops::Session& s, const Paged<ops::DefectQuery>& q) {
        // The session is asked with wholeList(q), while paged gets the caller's own q.
        return paged(s.ListDefects(ctx, wholeList(q)), q, render::Defects);
      });
  // The function given to shownByRef takes the session before the context, the reverse of the list
  // functions.
  readTool<RefInput>(c, h, Group::quality, "get_defect", "Show a defect",
                     "One defect by identifier (DF-17) or ID: description, criticality, links to requirements and "
                     "test cases, comments.",
                     shownByRef([](ops::Session& s, Ctx ctx, std::string_view ref) { return s.ShowDefect(ctx, ref); },
                                render::Defect));
  readTool<Paged<ops::TestCaseQuery>>(c, h, Group::quality, "list_test_cases", "List test cases",
                                      "List test cases with execution mode and test identifier.",
                                      [](Ctx ctx, ops::Session& s, const Paged<ops::TestCaseQuery>& q) {
                                        return paged(s.ListTestCases(ctx, wholeList(q)), q, render::TestCases);
                                      });
  readTool<RefInput>(c, h, Group::quality, "get_test_case", "Show a test case",
                     "One test case by test identifier (e.g. the Go test name), short ID or ID: steps, covered "
                     "requirements, latest results and linked defects.",
                     shownByRef([](ops::Session& s, Ctx ctx, std::string_view ref) { return s.ShowTestCase(ctx, ref); },
                                render::TestCase));
  // No reference means the active campaign, so a blank one is no error.
  readTool<CampaignInput>(
      c, h, Group::campaigns, "campaign_status", "Testing campaign status",
      "The active (or named) testing campaign: verdict, result counts and results that need attention.",
      [](Ctx ctx, ops::Session& s, const CampaignInput& in) {
        // Uses shown, not shownByRef, so that in.Ref reaches the session as it came, blank or not.
        return shown(s.CampaignStatus(ctx, in.Ref), render::Campaign);
      });
}

}  // namespace mcp
