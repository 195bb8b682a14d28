/*
 * Renders defects and test cases, as lists in the requested format or as Markdown detail pages.
 * The detail functions first flatten linked records into lines or rows, then append properties,
 * description, linked sections and comments to a doc. Headers and rows for defects come from
 * shared helpers, so the table in a test case has the same columns as the defect list.
 */
#include "cli/render/quality.h"

#include "base/text.h"
#include "cli/render/rows.h"

namespace render {
namespace {

// Takes its argument by value and edits that copy, so the view's link type is unchanged.
std::string underscoresToBlanks(std::string s) {
  for (char& c : s) {
    if (c == '_') c = ' ';
  }
  return s;
}

}  // namespace

base::Error Defects(base::Writer& w, output::Format f, const std::vector<ops::DefectSummary>& list) {
  return table(w, f, "No matching defects.", defectHeaders(), defectRows(list));
}

base::Error Defect(base::Writer& w, const ops::DefectDetail& v) {
  std::vector<std::string> links;
  for (const auto& l : v.Links) links.push_back(underscoresToBlanks(l.Type) + ": " + l.Label);

  doc d;
  d.h(1, "Defect " + v.Identifier + ": " + v.Title);
  d.kv("Criticality", v.Criticality);
  d.kv("Status", v.Status);
  // Converted to text, a priority of 0 is "0", not empty, so this bullet always appears.
  d.kv("Priority", std::to_string(v.Priority));
  // With neither flag set the text is empty and kv drops the bullet.
  d.kv("Flags", flags({{"active", v.Active}, {"closed", v.StatusClosed}}));
  d.kv("Environment", v.Environment);
  d.kv("Sprint", v.Sprint);
  d.kv("Milestone", v.Milestone);
  d.kv("Assignees", base::Join(v.Assignees, ", "));
  d.kv("ID", v.ID);
  d.gap();
  d.section(2, "Description", v.Description);
  d.h(2, "Linked to");
  d.list(links);
  comments(d, v.Comments);
  return d.write(w);
}

base::Error TestCases(base::Writer& w, output::Format f, const std::vector<ops::TestCaseSummary>& list) {
  return table(w, f, "No matching test cases.", testCaseHeaders(), testCaseRows(list));
}

base::Error TestCase(base::Writer& w, const ops::TestCaseDetail& t) {
  std::vector<std::string> covers;
  for (const auto& r : t.Requirements) {
    // Trimming removes the blank left when the identifier or title is missing, and leaves nothing
    // when both are.
    std::string line(base::TrimSpace(r.Identifier + " " + r.Title));
    // A requirement deleted since it was linked keeps only its ID.
    if (line.empty()) line = "(deleted)";
    // Must follow the test for an empty line, which this suffix would otherwise defeat. A deleted
    // requirement can thus read "(deleted) (definition of done)".
    if (r.LinkType == "definition_of_done") line += " (definition of done)";
    covers.push_back(std::move(line));
  }
  std::vector<Row> results;
  for (const auto& r : t.Results) {
    // Environment and execution time may be empty and then show as a dash, so the cell is not
    // blank.
    results.push_back({r.Campaign, r.CampaignStatus, orDash(r.Environment), r.Status, orDash(r.ExecutedAt)});
  }

  doc d;
  d.h(1, "Test case " + t.ShortID + ": " + t.Title);
  d.kv("Mode", t.Mode);
  d.kv("Test identifier", t.TestIdentifier);
  d.kv("Component", t.Component);
  d.kv("Capability", t.Capability);
  d.kv("Pyramid level", t.PyramidLevel);
  d.kv("Environments", base::Join(t.Environments, ", "));
  d.kv("ID", t.ID);
  d.gap();
  d.section(2, "Description", t.Description);
  d.h(2, "Covers");
  d.list(covers);
  d.h(2, "Results");
  d.table({"Campaign", "Campaign status", "Environment", "Result", "Executed"}, results);
  d.h(2, "Defects");
  d.table(defectHeaders(), defectRows(t.Defects));
  documentsSection(d, t.Documents);
  comments(d, t.Comments);
  return d.write(w);
}

}  // namespace render
