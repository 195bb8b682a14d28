// The specification export: the product's structure, documents,
// constraints and requirements (and, when asked, tasks and drafts) as one
// Markdown document. It carries no timestamps and keeps a fixed order, so
// an unchanged product exports byte for byte the same text.
#include <algorithm>

#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace specification_endpoints {
namespace {

// Folds each run of spaces, tabs and line breaks into one space, so that the text fits on one line
// of a list: "a\n\t b" gives "a b". A gap is only remembered when met and is written before the
// next visible character.
std::string oneLine(std::string_view text) {
  std::string out;
  bool space = false;
  for (const char ch : base::TrimSpace(text)) {
    if (ch == '\n' || ch == '\r' || ch == '\t' || ch == ' ') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += ch;
  }
  return out;
}

// Categories of an entity type in board order.
std::vector<const client::Category*> categoriesOf(const ProductModel& p, std::string_view type) {
  // The result points into the model's own list, so it is valid only while that list is not
  // changed.
  std::vector<const client::Category*> out;
  for (const auto& c : p.Categories) {
    if (c.EntityType == type) out.push_back(&c);
  }
  // Categories with equal positions keep their stored order, which keeps repeated exports
  // identical.
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Position < b->Position; });
  return out;
}

// Picks the items of one category and orders them by sequence number. Like categoriesOf, it
// returns pointers into the given list, which must outlive them unchanged.
template <class T>
std::vector<const T*> inCategory(const std::vector<T>& items, const std::string& categoryID) {
  std::vector<const T*> out;
  for (const T& item : items) {
    if (item.CategoryID == categoryID) out.push_back(&item);
  }
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->SequenceNumber < b->SequenceNumber; });
  return out;
}

// At most one blank line in a row, none at the ends, one final line feed.
std::string tidy(std::string_view text) {
  // Line feeds are counted, not copied, and written only when another character follows, two at
  // most. So "\na\n\n\n\nb\n\n" becomes "a\n\nb\n". The same holds inside descriptions, and a line
  // of spaces counts as text, not as blank.
  std::string out;
  size_t newlines = 0;
  for (const char ch : text) {
    if (ch == '\n') {
      ++newlines;
      continue;
    }
    if (!out.empty()) out.append(std::min<size_t>(newlines, 2), '\n');
    newlines = 0;
    out += ch;
  }
  return out + "\n";
}

// Builds the document by appending to one string. The methods add blank lines freely around their
// parts, since tidy() folds the surplus at the end of Run(). Run() does not clear the text first,
// so a Writer serves for one export. It keeps a reference to the product, which must outlive it.
class Writer {
 public:
  Writer(const ProductModel& p, bool tasks, bool drafts) : p_(p), tasks_(tasks), drafts_(drafts) {}

  std::string Run() {
    line("# " + p_.Product.Name + " — specification");
    paragraph(p_.Product.Description);
    structure();
    documents();
    // The second argument selects the categories by entity type. For requirements and tasks it is
    // also compared with each item's kind, so the spelling must match both.
    items("Constraints", "constraint");
    items("Requirements", "requirement");
    if (tasks_) items("Tasks", "task");
    return tidy(out_);
  }

 private:
  void line(const std::string& s) { out_ += s + "\n"; }
  void blank() { out_ += "\n"; }
  // Text that is empty after trimming leaves no trace, not even a blank line. Line breaks within
  // the text stay as they are.
  void paragraph(std::string_view text) {
    const std::string_view t = base::TrimSpace(text);
    if (t.empty()) return;
    blank();
    out_.append(t);
    out_ += "\n";
  }
  void heading(int level, const std::string& text) {
    blank();
    line(std::string(static_cast<size_t>(level), '#') + " " + text);
    blank();
  }
  // The description is folded to one line because a line break would end the list item. An empty
  // one also drops the dash.
  std::string dashed(const std::string& name, std::string_view description) const {
    const std::string d = oneLine(description);
    return d.empty() ? name : name + " — " + d;
  }

  void structure() {
    heading(2, "Structure");
    // Remembers capabilities by address, so both loops over them must use references. A copy in
    // the loop would have another address and never be found here.
    std::vector<const client::Capability*> placed;
    for (const auto& comp : p_.Components) {
      line("- " + dashed("**" + comp.Name + "**", comp.Description));
      for (const auto& cap : p_.Capabilities) {
        if (cap.ComponentID != comp.ID) continue;
        line("  - " + dashed(cap.Name, cap.Description));
        placed.push_back(&cap);
      }
    }
    // The second pass takes the capabilities that no component claimed, whether they name none or
    // one that does not exist. The line above them is written once, and only if there is such a
    // capability.
    bool header = false;
    for (const auto& cap : p_.Capabilities) {
      if (std::find(placed.begin(), placed.end(), &cap) != placed.end()) continue;
      if (!header) line("- **Product level**");
      header = true;
      line("  - " + dashed(cap.Name, cap.Description));
    }
    if (p_.Components.empty() && p_.Capabilities.empty()) line("_No components or capabilities._");
  }

  // Current documents are listed, drafts only on request, and a document in another state not even
  // then.
  bool listed(const StoredDocument& d) const { return d.State == "current" || (drafts_ && d.State == "draft"); }

  // Applies the same listed() test as the Documents section, so an item never refers to a document
  // that the export leaves out.
  std::string documentsOf(std::string_view type, std::string_view id) const {
    std::vector<std::string> names;
    for (const auto& ref : LinkedDocuments(p_, type, id)) {
      const StoredDocument* d = FindByID(p_.Documents, ref.ID);
      if (d != nullptr && listed(*d)) names.push_back(d->Identifier);
    }
    return base::Join(names, ", ");
  }

  // Walks the capabilities and asks for each whether a link exists. The names thus come in the
  // product's order, and a repeated link does not repeat a name. A type other than "constraint" is
  // looked up among the requirement links.
  std::string capabilitiesOf(std::string_view type, std::string_view id) const {
    std::vector<std::string> names;
    for (const auto& cap : p_.Capabilities) {
      const bool linked = type == "constraint"
                              ? std::any_of(p_.ConstraintCapabilities.begin(), p_.ConstraintCapabilities.end(),
                                            [&](auto& l) { return l.ConstraintID == id && l.CapabilityID == cap.ID; })
                              : std::any_of(p_.CapabilityRequirements.begin(), p_.CapabilityRequirements.end(),
                                            [&](auto& l) { return l.RequirementID == id && l.CapabilityID == cap.ID; });
      if (linked) names.push_back(cap.Name);
    }
    return base::Join(names, ", ");
  }

  // Leaving out empty values here lets callers pass optional fields without checking them first.
  void property(const std::string& label, const std::string& value) {
    if (!value.empty()) line("- " + label + ": " + value);
  }

  void documents() {
    heading(2, "Documents");
    bool any = false;
    std::vector<const StoredDocument*> docs;
    for (const auto& d : p_.Documents) {
      if (listed(d)) docs.push_back(&d);
    }
    // Ordered by sequence number, so the place of a document in the model's list matters only
    // between equal numbers.
    std::stable_sort(docs.begin(), docs.end(), [](auto* a, auto* b) { return a->SequenceNumber < b->SequenceNumber; });
    for (const StoredDocument* d : docs) {
      if (any) blank();
      any = true;
      line("### " + d->Identifier + " " + d->Title);
      blank();
      property("File", "`" + FileName(d->Identifier, d->Format) + "`");
      property("Format", d->Format);
      property("State", d->State);
      property("Revision", std::to_string(d->Revision));
      if (const auto* comp = FindByID(p_.Components, d->ComponentID)) property("Component", comp->Name);
      if (const auto* cap = FindByID(p_.Capabilities, d->CapabilityID)) property("Capability", cap->Name);
      std::vector<std::string> links;
      for (const auto& l : p_.DocumentLinks) {
        if (l.DocumentID != d->ID) continue;
        // The target ID is looked up in the three lists in turn. An ID found in none of them adds
        // nothing to the line.
        if (const auto* r = FindByID(p_.Requirements, l.TargetID)) links.push_back(r->Identifier);
        if (const auto* x = FindByID(p_.Constraints, l.TargetID)) links.push_back(x->Identifier);
        if (const auto* t = FindByID(p_.TestCases, l.TargetID)) {
          // A test case without a test identifier is named by its title, and then without code
          // marks.
          links.push_back(t->TestIdentifier.empty() ? t->Title : "`" + t->TestIdentifier + "`");
        }
      }
      property("Linked to", base::Join(links, ", "));
    }
    if (!any) line("_No documents._");
  }

  // Constraints, requirements or tasks, grouped by category.
  void items(const std::string& title, std::string_view type) {
    heading(2, title);
    bool any = false;
    for (const client::Category* cat : categoriesOf(p_, type)) {
      if (type == "constraint") {
        const auto list = inCategory(p_.Constraints, cat->ID);
        // A category without items gets no heading. It also leaves "any" false, so a section of
        // empty categories ends with "_None._".
        if (list.empty()) continue;
        heading(3, cat->Name + " (" + cat->Prefix + ")");
        for (const client::Constraint* x : list) constraint(*x);
      } else {
        // Requirements and tasks share one list and differ by kind. Filtering after inCategory()
        // keeps its order by sequence number.
        std::vector<const client::Requirement*> list;
        for (const client::Requirement* r : inCategory(p_.Requirements, cat->ID)) {
          if (r->Kind == type) list.push_back(r);
        }
        if (list.empty()) continue;
        heading(3, cat->Name + " (" + cat->Prefix + ")");
        for (const client::Requirement* r : list) requirement(*r);
      }
      any = true;
    }
    if (!any) line("_None._");
  }

  void constraint(const client::Constraint& x) {
    line("#### " + x.Identifier + " " + x.Title);
    blank();
    property("Compliance", x.ComplianceState);
    property("Capabilities", capabilitiesOf("constraint", x.ID));
    property("Documents", documentsOf("constraint", x.ID));
    paragraph(x.Description);
    blank();
  }

  void requirement(const client::Requirement& r) {
    line("#### " + r.Identifier + " " + r.Title);
    blank();
    // A status ID that matches no status drops the line instead of failing the export. The parent
    // below is treated the same way.
    if (const client::Status* s = FindByID(p_.Statuses, r.StatusID)) property("Status", s->Name);
    property("Priority", std::to_string(r.Priority));
    if (const auto* parent = FindByID(p_.Requirements, r.ParentID)) property("Refines", parent->Identifier);
    property("Capabilities", capabilitiesOf("requirement", r.ID));
    property("Documents", documentsOf("requirement", r.ID));
    paragraph(r.Description);
    // Checked here although paragraph() skips empty text, because the label would otherwise stand
    // alone.
    if (!base::TrimSpace(r.DefinitionOfDone).empty()) {
      blank();
      line("Definition of done:");
      paragraph(r.DefinitionOfDone);
    }
    blank();
  }

  const ProductModel& p_;
  // Whether tasks get their own section, and whether drafts count as listed.
  const bool tasks_, drafts_;
  std::string out_;
};

// The Writer is a temporary that lives until Run() has returned its text. No role is required
// here, and nothing in the product is changed.
base::Result<Reply> specification(Call& c) {
  return TextReply(200, "text/markdown; charset=utf-8", Writer(c.p(), c.flag("tasks"), c.flag("drafts")).Run());
}

}  // namespace
}  // namespace specification_endpoints

void AddSpecificationEndpoints(Router& r) {
  using namespace specification_endpoints;
  // The placeholder is the product ID, from which c.p() supplies the product.
  r.Add("GET", "/products/{}/specification", specification);
}

}  // namespace mock
