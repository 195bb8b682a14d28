/*
 * Turns operation summaries into the text cells that the table renderers print, and supplies the
 * header list for each kind of summary. A header function and the row function of the same kind
 * must keep the same columns in the same order, because the table code matches headers and cells
 * by position alone and compares no lengths. Cells hold raw text at this stage; white space and
 * "|" are dealt with when the table is laid out.
 */
#include "cli/render/rows.h"

#include "base/text.h"

namespace render {
namespace {


}  // namespace

const std::vector<std::string>& requirementHeaders() {
  static const std::vector<std::string> headers = {"ID", "Kind", "Title", "Status", "Prio", "Flags"};
  return headers;
}

const std::vector<std::string>& constraintHeaders() {
  static const std::vector<std::string> headers = {"ID", "Title", "Category", "Compliance", "Prio"};
  return headers;
}

const std::vector<std::string>& defectHeaders() {
  static const std::vector<std::string> headers = {"ID", "Title", "Criticality", "Status", "Prio", "Flags"};
  return headers;
}

const std::vector<std::string>& testCaseHeaders() {
  static const std::vector<std::string> headers = {"ID", "Title", "Mode", "Test identifier", "Capability"};
  return headers;
}

std::vector<Row> requirementRows(const std::vector<ops::RequirementSummary>& list) {
  std::vector<Row> rows;
  for (const auto& r : list) {
    // An empty identifier or status becomes "-", but with no flag on the last cell stays empty.
    rows.push_back({orDash(r.Identifier), r.Kind, r.Title, orDash(r.Status), std::to_string(r.Priority),
                    flags({{"active", r.Active}, {"coarse", r.Coarse}, {"closed", r.StatusClosed}})});
  }
  return rows;
}

std::vector<Row> constraintRows(const std::vector<ops::ConstraintSummary>& list) {
  std::vector<Row> rows;
  for (const auto& c : list) {
    rows.push_back({orDash(c.Identifier), c.Title, c.Category, c.Compliance, std::to_string(c.Priority)});
  }
  return rows;
}

std::vector<Row> defectRows(const std::vector<ops::DefectSummary>& list) {
  std::vector<Row> rows;
  for (const auto& d : list) {
    // The identifier goes in unchanged, so an empty one gives an empty cell, unlike the status.
    rows.push_back({d.Identifier, d.Title, d.Criticality, orDash(d.Status), std::to_string(d.Priority),
                    flags({{"active", d.Active}, {"closed", d.StatusClosed}})});
  }
  return rows;
}

std::vector<Row> testCaseRows(const std::vector<ops::TestCaseSummary>& list) {
  std::vector<Row> rows;
  for (const auto& t : list) {
    rows.push_back({t.ShortID, t.Title, t.Mode, orDash(t.TestIdentifier), orDash(t.Capability)});
  }
  return rows;
}

std::vector<std::string> refLines(const std::vector<ops::Ref>& refs) {
  std::vector<std::string> lines;
  // Trimming removes the blank left over when one part is empty: "" and "Login flow" give "Login
  // flow".
  for (const auto& r : refs) lines.emplace_back(base::TrimSpace(r.Identifier + " " + r.Title));
  return lines;
}

void documentsSection(doc& d, const std::vector<ops::Ref>& refs) {
  d.h(2, "Documents");
  d.list(refLines(refs));
}

}  // namespace render
