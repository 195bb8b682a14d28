/*
 * Builds the records that answers carry as copies of the stored ones, so completing an answer
 * leaves the model unchanged. Linked documents are looked up for each answer by a type name, which
 * must equal the links' TargetType exactly.
 */
#include "mock/items.h"

namespace mock {

client::Requirement RequirementAnswer(const ProductModel& p, const client::Requirement& r) {
  client::Requirement out = r;
  out.Documents = LinkedDocuments(p, "requirement", r.ID);
  return out;
}

client::Constraint ConstraintAnswer(const ProductModel& p, const client::Constraint& c) {
  client::Constraint out = c;
  out.Documents = LinkedDocuments(p, "constraint", c.ID);
  return out;
}

client::TestCase TestCaseAnswer(const ProductModel& p, const client::TestCase& t) {
  client::TestCase out = t;
  out.Documents = LinkedDocuments(p, "test_case", t.ID);
  return out;
}

// Copying into the base type leaves the revisions behind; without withBody the text goes too.
client::Document DocumentAnswer(const StoredDocument& d, bool withBody) {
  client::Document out = d;
  if (!withBody) out.Body.clear();
  return out;
}

std::vector<client::Assignment> AssigneesOf(const ProductModel& p, std::string_view itemID) {
  std::vector<client::Assignment> out;
  for (const auto& a : p.Assignees) {
    if (a.ItemID == itemID) out.push_back({a.UserID});
  }
  return out;
}

std::vector<client::Defect> DefectsLinkedTo(const ProductModel& p, std::string_view targetType,
                                            std::string_view targetID) {
  std::vector<client::Defect> out;
  for (const auto& d : p.Defects) {
    for (const auto& l : p.DefectLinks) {
      if (l.DefectID == d.ID && l.TargetType == targetType && l.TargetID == targetID) {
        out.push_back(d);
        // One matching link is enough: a defect with two links to the same target is still listed
        // once.
        break;
      }
    }
  }
  return out;
}

}  // namespace mock
