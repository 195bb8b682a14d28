/*
 * Renders the component and capability tree, and one capability in detail. In md the tree is a
 * nested bullet list built in a doc; otherwise it is flattened into two-column rows for the shared
 * table code. A single component is wrapped in a structure of its own and takes the same path.
 */
#include "cli/render/structure.h"

#include "cli/render/rows.h"

namespace render {
namespace {

// A name followed by its description made one line, when it has one.
std::string described(const std::string& name, const std::string& description) {
  // A description of nothing but white space counts as none, since oneLine reduces it to an empty
  // string.
  const std::string line = oneLine(description);
  return line.empty() ? name : name + " — " + line;
}

void capabilityBullets(doc& d, const std::vector<ops::CapabilityView>& list) {
  for (const auto& c : list) d.raw("  - " + described(c.Name, c.Description) + "\n");
}

}  // namespace

base::Error Structure(base::Writer& w, output::Format f, const ops::Structure& s) {
  if (f == output::Format::md) {
    doc d;
    structureMD(d, s);
    return d.write(w);
  }
  std::vector<Row> rows;
  for (const auto& c : s.Components) {
    // Without this row a component that has no capabilities would vanish from the table.
    if (c.Capabilities.empty()) rows.push_back({c.Name, "-"});
    for (const auto& cap : c.Capabilities) rows.push_back({c.Name, cap.Name});
  }
  for (const auto& cap : s.ProductLevel) rows.push_back({"(product level)", cap.Name});
  return table(w, f, "No components or capabilities defined.", {"Component", "Capability"}, rows);
}

base::Error Component(base::Writer& w, output::Format f, const ops::ComponentView& c) {
  // ProductLevel stays empty here, so no product-level entries follow the component.
  return Structure(w, f, ops::Structure{.Components = {c}});
}

void structureMD(doc& d, const ops::Structure& s) {
  // The tree is written as raw text and bypasses markdownTable, so the empty case needs its own
  // line here, in the same underscored form.
  if (s.Components.empty() && s.ProductLevel.empty()) {
    d.raw("_No components or capabilities defined._\n\n");
    return;
  }
  for (const auto& c : s.Components) {
    d.raw("- " + described("**" + c.Name + "**", c.Description) + "\n");
    capabilityBullets(d, c.Capabilities);
  }
  if (!s.ProductLevel.empty()) {
    d.raw("- **Product level**\n");
    capabilityBullets(d, s.ProductLevel);
  }
  d.gap();
}

base::Error Capability(base::Writer& w, const ops::CapabilityDetail& c) {
  doc d;
  d.h(1, "Capability: " + c.Name);
  d.kv("Component", c.Component);
  d.kv("ID", c.ID);
  d.gap();
  d.section(2, "Description", c.Description);
  d.h(2, "Requirements");
  d.table(requirementHeaders(), requirementRows(c.Requirements));
  d.h(2, "Test cases");
  d.table(testCaseHeaders(), testCaseRows(c.TestCases));
  d.h(2, "Defects");
  d.table(defectHeaders(), defectRows(c.Defects));
  comments(d, c.Comments);
  return d.write(w);
}

}  // namespace render
