#include "cli/mcp/catalogue.h"
#include "cli/mcp/inputs.h"
#include "cli/render/context.h"
#include "cli/render/structure.h"

namespace mcp {

void addContextTool(Server& s, const handlers& h) {
  addTool<NoInput>(s, h, "get_context", "Product briefing",
                   "One-shot briefing on the product: purpose, components and capabilities, constraints with "
                   "compliance, current sprint and active work, open defects by criticality, and the active testing "
                   "campaign. Call this once at the start of a task.",
                   readOnly("Product briefing"), [](Ctx ctx, ops::Session& s, const NoInput&) {
                     return shown(s.Context(ctx), render::Context);
                   });
}

void addStructureTools(Server& s, const handlers& h) {
  addTool<NoInput>(s, h, "get_structure", "Product structure", "The component \u2192 capability tree of the product.",
                   readOnly("Product structure"), [](Ctx ctx, ops::Session& s, const NoInput&) -> Outcome<ops::Structure> {
                     auto tree = s.Structure(ctx);
                     if (!tree.ok()) return tree.error();
                     return Answer<ops::Structure>{std::move(*tree), [](base::Writer& w, const ops::Structure& t) {
                                                     return render::Structure(w, output::Format::md, t);
                                                   }};
                   });
  addTool<ops::SpecificationQuery>(
      s, h, "export_specification", "Export the specification",
      "The whole product specification as one Markdown document: components and capabilities, the current documents "
      "(listed with their file names and links; read their content with get_document), constraints and requirements "
      "grouped by category with identifiers, descriptions, definitions of done, capability and document links; tasks "
      "and draft documents too if asked for. The order is stable and the document has no timestamps, so it can be "
      "written to a spec file in the repository as is, and an unchanged product exports identically. The document is "
      "the text result; the structured result carries its size and SHA-256, to check whether a committed copy is "
      "current.",
      readOnly("Export the specification"),
      [](Ctx ctx, ops::Session& s, const ops::SpecificationQuery& q) -> Outcome<ops::SpecificationView> {
        auto spec = s.Specification(ctx, q.Tasks, q.Drafts);
        if (!spec.ok()) return spec.error();
        auto& [markdown, view] = *spec;
        // The document itself is the text, unchanged.
        return Answer<ops::SpecificationView>{
            std::move(view), [text = std::move(markdown)](base::Writer& w, const ops::SpecificationView&) {
              return w.Write(text);
            }};
      });
  addTool<RefInput>(s, h, "get_capability", "Show a capability",
                    "One capability by name or ID: its component, linked requirements, test cases and defects.",
                    readOnly("Show a capability"),
                    [](Ctx ctx, ops::Session& s, const RefInput& in) -> Outcome<ops::CapabilityDetail> {
                      if (base::Error e = requireRef(in.Ref)) return e;
                      return shown(s.ShowCapability(ctx, in.Ref), render::Capability);
                    });
}

}  // namespace mcp
