/*
 * Adds the tools that describe the product as a whole: the briefing, the structure tree, the
 * specification export and the view of one capability. Most handlers pair a session operation with
 * a renderer. The export builds its answer by hand, because its text is a finished document while
 * its structured result is a separate view of it.
 */
#include "cli/mcp/catalogue.h"
#include "cli/render/context.h"
#include "cli/render/structure.h"

namespace mcp {

// Adds one tool of the context group; the group's export_specification is added by
// addStructureTools.
void addContextTool(Catalogue& c, const handlers& h) {
  readTool<NoInput>(c, h, Group::context, "get_context", "Product briefing",
                    "One-shot briefing on the product: purpose, components and capabilities, constraints with "
                    "compliance, current sprint and active work, open defects by criticality, and the active testing "
                    "campaign. Call this once at the start of a task.",
                    [](Ctx ctx, ops::Session& s, const NoInput&) { return shown(s.Context(ctx), render::Context); });
}

void addStructureTools(Catalogue& c, const handlers& h) {
  readTool<NoInput>(c, h, Group::structure, "get_structure", "Product structure",
                    "The component \u2192 capability tree of the product.",
                    [](Ctx ctx, ops::Session& s, const NoInput&) { return shown(s.Structure(ctx), render::Structure); });
  // Belongs to the context group although it is added among the structure tools, so a choice of
  // the structure group alone does not serve it.
  readTool<ops::SpecificationQuery>(
      c, h, Group::context, "export_specification", "Export the specification",
      "The whole product specification as one Markdown document: components and capabilities, the current documents "
      "(listed with their file names and links; read their content with get_document), constraints and requirements "
      "grouped by category with identifiers, descriptions, definitions of done, capability and document links; tasks "
      "and draft documents too if asked for. The order is stable and the document has no timestamps, so it can be "
      "written to a spec file in the repository as is, and an unchanged product exports identically. The document is "
      "the text result; the structured result carries its size and SHA-256, to check whether a committed copy is "
      "current.",
      [](Ctx ctx, ops::Session& s, const ops::SpecificationQuery& q) -> Outcome<ops::SpecificationView> {
        auto spec = s.Specification(ctx, q.Tasks, q.Drafts);
        // Must come before the result is taken apart below, which needs a value to be there.
        if (!spec.ok()) return spec.error();
        // Bound by reference, so the moves below empty the pair inside spec and the document's
        // text is not copied.
        auto& [markdown, view] = *spec;
        // The document itself is the text, unchanged.
        return Answer<ops::SpecificationView>{
            std::move(view), [text = std::move(markdown)](base::Writer& w, const ops::SpecificationView&) {
              // The closure owns the text, because spec is gone by the time the answer is written.
              // The view passed in is ignored: the text does not derive from it.
              return w.Write(text);
            }};
      });
  // The function given to shownByRef takes the session first and the context second, the reverse
  // of the plain handlers.
  readTool<RefInput>(c, h, Group::structure, "get_capability", "Show a capability",
                     "One capability by name or ID: its component, linked requirements, test cases and defects.",
                     shownByRef([](ops::Session& s, Ctx ctx, std::string_view ref) { return s.ShowCapability(ctx, ref); },
                                render::Capability));
}

}  // namespace mcp
