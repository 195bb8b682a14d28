/*
 * Renders requirements, tasks and constraints, as lists in the requested format or as Markdown
 * detail pages. Tasks share the requirement page but lose the sections that do not apply to them.
 * Tables reuse the header and row helpers of the lists, so children look like the requirement list
 * itself.
 */
#include "cli/render/requirements.h"

#include "base/text.h"
#include "cli/render/rows.h"

namespace render {
namespace {

// Keeps the order of the references and drops their identifiers, as capabilities are listed by
// title alone.
std::vector<std::string> titles(const std::vector<ops::Ref>& refs) {
  std::vector<std::string> out;
  for (const auto& ref : refs) out.push_back(ref.Title);
  return out;
}

}  // namespace

base::Error Requirements(base::Writer& w, output::Format f, const std::vector<ops::RequirementSummary>& list) {
  return table(w, f, "No matching requirements or tasks.", requirementHeaders(), requirementRows(list));
}

base::Error Requirement(base::Writer& w, const ops::RequirementDetail& r) {
  // Decides which sections appear below: a task gets no definition of done, capabilities, test
  // cases or documents. Any other kind gets them all, with "_none_" where the text or list is
  // empty.
  const bool task = r.Kind == "task";
  const std::vector<std::string> capabilities = titles(r.Capabilities);

  doc d;
  // Trimming matters when the identifier is empty, as the joining blank would otherwise lead the
  // title.
  d.h(1, base::TrimSpace(r.Identifier + " " + r.Title));
  d.kv("Kind", r.Kind);
  d.kv("Category", r.Category);
  d.kv("Status", r.Status);
  d.kv("Priority", std::to_string(r.Priority));
  d.kv("Flags", flags({{"active", r.Active}, {"coarse (needs refinement)", r.Coarse}, {"closed", r.StatusClosed}}));
  d.kv("Estimation", r.Estimation);
  d.kv("Sprint", r.Sprint);
  d.kv("Milestone", r.Milestone);
  // The parent is optional and must be tested before it is dereferenced.
  if (r.Parent) d.kv("Parent", base::TrimSpace(r.Parent->Identifier + " " + r.Parent->Title));
  d.kv("Assignees", base::Join(r.Assignees, ", "));
  d.kv("ID", r.ID);
  d.gap();
  d.section(2, "Description", r.Description);
  if (!task) d.section(2, "Definition of done", r.DefinitionOfDone);
  // Children are the exception among the sections: without any, the heading is left out too,
  // instead of standing above "_none_".
  if (!r.Children.empty()) {
    d.h(2, "Children");
    d.table(requirementHeaders(), requirementRows(r.Children));
  }
  if (!task) {
    d.h(2, "Capabilities");
    d.list(capabilities);
    d.h(2, "Test cases");
    d.table(testCaseHeaders(), testCaseRows(r.TestCases));
  }
  // Defects and comments are shown for tasks as well.
  d.h(2, "Defects");
  d.table(defectHeaders(), defectRows(r.Defects));
  if (!task) documentsSection(d, r.Documents);
  comments(d, r.Comments);
  return d.write(w);
}

base::Error Constraints(base::Writer& w, output::Format f, const std::vector<ops::ConstraintSummary>& list) {
  return table(w, f, "No matching constraints.", constraintHeaders(), constraintRows(list));
}

base::Error Constraint(base::Writer& w, const ops::ConstraintDetail& c) {
  const std::vector<std::string> capabilities = titles(c.Capabilities);

  doc d;
  d.h(1, base::TrimSpace(c.Identifier + " " + c.Title));
  d.kv("Category", c.Category);
  d.kv("Compliance", c.Compliance);
  // Being a number, the priority is never empty, so its bullet always appears; the text properties
  // around it vanish when empty.
  d.kv("Priority", std::to_string(c.Priority));
  d.kv("Milestone", c.Milestone);
  d.kv("ID", c.ID);
  d.gap();
  d.section(2, "Description", c.Description);
  d.h(2, "Capabilities");
  d.list(capabilities);
  documentsSection(d, c.Documents);
  comments(d, c.Comments);
  return d.write(w);
}

}  // namespace render
