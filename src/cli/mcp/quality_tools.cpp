#include "cli/mcp/catalogue.h"
#include "cli/mcp/inputs.h"
#include "cli/render/campaign.h"
#include "cli/render/quality.h"

namespace mcp {

void addQualityTools(Server& s, const handlers& h) {
  addTool<ops::DefectQuery>(
      s, h, "list_defects", "List defects",
      "List defects, most critical first. Defects are referenced by their identifier, e.g. DF-17.",
      readOnly("List defects"), [](Ctx ctx, ops::Session& s, const ops::DefectQuery& q) {
        return listed(s.ListDefects(ctx, q), render::Defects);
      });
  addTool<RefInput>(s, h, "get_defect", "Show a defect",
                    "One defect by identifier (DF-17) or ID: description, criticality, links to requirements and test "
                    "cases, comments.",
                    readOnly("Show a defect"),
                    [](Ctx ctx, ops::Session& s, const RefInput& in) -> Outcome<ops::DefectDetail> {
                      if (base::Error e = requireRef(in.Ref)) return e;
                      return shown(s.ShowDefect(ctx, in.Ref), render::Defect);
                    });
  addTool<ops::TestCaseQuery>(s, h, "list_test_cases", "List test cases",
                              "List test cases with execution mode and test identifier.", readOnly("List test cases"),
                              [](Ctx ctx, ops::Session& s, const ops::TestCaseQuery& q) {
                                return listed(s.ListTestCases(ctx, q), render::TestCases);
                              });
  addTool<RefInput>(s, h, "get_test_case", "Show a test case",
                    "One test case by test identifier (e.g. the Go test name), short ID or ID: steps, covered "
                    "requirements, latest results and linked defects.",
                    readOnly("Show a test case"),
                    [](Ctx ctx, ops::Session& s, const RefInput& in) -> Outcome<ops::TestCaseDetail> {
                      if (base::Error e = requireRef(in.Ref)) return e;
                      return shown(s.ShowTestCase(ctx, in.Ref), render::TestCase);
                    });
  addTool<CampaignInput>(s, h, "campaign_status", "Testing campaign status",
                         "The active (or named) testing campaign: verdict, result counts and results that need "
                         "attention.",
                         readOnly("Testing campaign status"), [](Ctx ctx, ops::Session& s, const CampaignInput& in) {
                           return shown(s.CampaignStatus(ctx, in.Ref), render::Campaign);
                         });
}

}  // namespace mcp
