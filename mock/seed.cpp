/*
 * Turns seed text into a checked Model, or into an error that names the first bad place. LoadModel
 * parses the text, holds its keys against the schema, decodes it and passes it to checkModel,
 * which goes through the version, the users, the tokens and then the products. One ProductCheck
 * per product runs a fixed series of steps that share a single error, a set of identifiers and a
 * cache of ID indexes. The same steps write derived values back into the model, so a Model that
 * skipped them would lack product IDs, sequence numbers and document titles.
 */
#include "mock/seed.h"

#include <map>
#include <set>
#include <unordered_set>

#include "base/text.h"
#include "json/record_values.h"

namespace mock {

namespace {

// Builds the dotted place used in messages. At the root the path is empty and no dot is written:
// "" and "users" give "users", while "products[0]" and "statuses" give "products[0].statuses".
std::string member(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Indexes count from 0, as in the JSON array: the third user is "users[2]".
std::string element(std::string_view path, size_t i) { return std::string(path) + "[" + std::to_string(i) + "]"; }

// Refuses keys that the record declarations do not list (a misspelt key
// would otherwise be ignored and its value lost silently).
base::Error checkKeys(const json::Document& doc, const json::Value& schema, const std::string& path) {
  // Walks the document and the schema side by side. Scalars have no keys and fall through to
  // success; a value of the wrong type is left for json::Decode to refuse.
  if (doc.is_object()) {
    const auto props = schema.find("properties");
    const auto additional = schema.find("additionalProperties");
    // An object is closed when its schema says "additionalProperties": false. If the entry is a
    // schema instead, the keys are free, as in a map, and each value is checked against that one
    // schema.
    const bool closed = additional != schema.end() && additional->is_boolean() && !additional->get<bool>();
    for (const auto& [key, value] : doc.items()) {
      if (closed) {
        if (props == schema.end() || !props->contains(key)) {
          // The root has an empty path, so the message says "the seed" there.
          return base::New("unknown key " + base::Quote(key) + " in " + (path.empty() ? "the seed" : path));
        }
        // The lookup in props relies on the contains test above: indexing a const JSON object with
        // a key it lacks is not allowed.
        if (base::Error e = checkKeys(value, (*props)[key], member(path, key))) return e;
      } else if (additional != schema.end() && additional->is_object()) {
        if (base::Error e = checkKeys(value, *additional, member(path, key))) return e;
      }
    }
  } else if (doc.is_array()) {
    if (const auto items = schema.find("items"); items != schema.end()) {
      for (size_t i = 0; i < doc.size(); ++i) {
        if (base::Error e = checkKeys(doc[i], *items, element(path, i))) return e;
      }
    }
  }
  return {};
}

// Checks one product of the seed and fills in its derived fields. The
// first problem found is kept; later checks are skipped.
class ProductCheck {
 public:
  ProductCheck(const Model& m, ProductModel& p, std::string path) : m_(m), p_(p), path_(std::move(path)) {}

  // Each step runs even after an earlier one has failed, so no step may take for granted what a
  // previous one checked. The order decides which of several problems is reported: a bad status is
  // named before a requirement that uses it.
  base::Error Run() {
    if (p_.Product.ID.empty()) fail("product", "has no id");
    lookups();
    structure();
    requirements();
    constraints();
    defects();
    documents();
    testCases();
    comments();
    links();
    results();
    return err_;
  }

 private:
  // Keeps the first message and drops later ones. With path_ "products[0]" and where "defects[1]"
  // the text starts "products[0].defects[1]: ". It doesn't stop the caller, which must itself
  // return or continue if it can't go on.
  void fail(const std::string& where, const std::string& what) {
    if (!err_) err_ = base::New(member(path_, where) + ": " + what);
  }

  // IDs must be present and unique within their list.
  template <class T>
  void uniqueIDs(const std::vector<T>& items, std::string_view list) {
    // The set lives for one call, so the same ID may appear in two different lists, for example a
    // sprint and a milestone.
    std::set<std::string> seen;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].ID.empty()) fail(element(list, i), "has no id");
      if (!seen.insert(items[i].ID).second) fail(element(list, i), "repeats the id " + base::Quote(items[i].ID));
    }
  }

  // Whether the list holds an item with the ID. The lists' IDs are
  // indexed once, so that checking a seed of many thousand items with as
  // many references stays quick.
  template <class T>
  bool known(const std::vector<T>& items, std::string_view id) {
    // The address of the list is the key, so each list of the product gets its own index on first
    // use. The index holds views into the items' ID strings: while this object lives, the lists
    // must not grow or be reordered and the IDs must not be changed.
    std::unordered_set<std::string_view>& index = indexes_[&items];
    // An empty list is scanned again on each call, which costs nothing and still answers false.
    if (index.empty()) {
      for (const T& item : items) index.insert(item.ID);
    }
    return index.contains(id);
  }

  // A reference to another item: empty when optional, otherwise it must name one.
  template <class T>
  void ref(const std::vector<T>& items, const std::string& id, bool optional, const std::string& where,
           std::string_view key) {
    // With optional false an empty ID goes on to the lookup and is reported as "" names nothing.
    // Since the index covers the whole list, an item may refer to one that stands later in it.
    if (id.empty() && optional) return;
    if (!known(items, id)) fail(where, std::string(key) + " " + base::Quote(id) + " names nothing");
  }

  // Writes through the reference: a product_id left out of the seed becomes the enclosing
  // product's ID, and one that is given must already equal it.
  void productID(std::string& id, const std::string& where) {
    if (id.empty()) id = p_.Product.ID;
    if (id != p_.Product.ID) fail(where, "product_id " + base::Quote(id) + " is not the product's");
  }

  // identifier must read prefix-n; the sequence number follows from it.
  void identifier(std::string_view prefix, const std::string& identifier, int64_t& sequence, const std::string& where) {
    // The dash is part of the comparison, so "NFR-9" and "FRX-1" both fail for the prefix "FR".
    // The prefix alone, "FR-", fails too, because no number follows.
    const std::string want = std::string(prefix) + "-";
    if (identifier.rfind(want, 0) != 0 || identifier.size() == want.size()) {
      fail(where, "identifier " + base::Quote(identifier) + " does not start with " + base::Quote(want));
      return;
    }
    int64_t n = 0;
    for (const char c : identifier.substr(want.size())) {
      // The limit is tested before the next digit is added, so n is at most 1'000'000'000 when it
      // is multiplied and the result stays far inside int64_t. "FR-2x" and "FR--2" end here as
      // well.
      if (c < '0' || c > '9' || n > 1'000'000'000) {
        fail(where, "identifier " + base::Quote(identifier) + " does not end in a number");
        return;
      }
      n = n * 10 + (c - '0');
    }
    // Refuses "FR-0" and numbers with a leading zero. Without this "FR-2" and "FR-02" would be
    // different texts with the same sequence number 2.
    if (n == 0 || identifier[want.size()] == '0')
      fail(where, "identifier " + base::Quote(identifier) + " is not PREFIX-n");
    // A sequence of 0 counts as not given. "FR-2" with no sequence_number gets 2, with 2 it
    // passes, and with 3 it is refused.
    if (sequence != 0 && sequence != n) fail(where, "sequence_number differs from the identifier's number");
    sequence = n;
    // One set serves requirements, constraints, defects and documents, so an identifier is unique
    // across the product and not just in its own list. Case is folded before the comparison.
    if (!identifiers_.insert(base::ToLower(identifier)).second) {
      fail(where, "repeats the identifier " + base::Quote(identifier));
    }
  }

  // Checks the lists that other items point at: members, statuses, categories, sprints,
  // milestones, pyramid levels, environments and campaigns.
  void lookups() {
    for (size_t i = 0; i < p_.Members.size(); ++i) {
      const client::Member& mem = p_.Members[i];
      const std::string where = element("members", i);
      if (FindUser(m_, mem.UserID) == nullptr) fail(where, "user_id " + base::Quote(mem.UserID) + " names no user");
      if (ParseRole(mem.Role) == Role::None) fail(where, "unknown role " + base::Quote(mem.Role));
    }
    uniqueIDs(p_.Statuses, "statuses");
    for (const std::string_view type : {"requirement", "defect"}) {
      int defaults = 0;
      // The comparison and the flag together add 0 or 1, so defaults is the number of default
      // statuses of this type. Both none and two are refused.
      for (const client::Status& s : p_.Statuses) defaults += s.EntityType == type && s.IsDefault;
      if (defaults != 1) fail("statuses", "need exactly one default status of entity type " + std::string(type));
    }
    for (size_t i = 0; i < p_.Statuses.size(); ++i) {
      const std::string& type = p_.Statuses[i].EntityType;
      if (type != "requirement" && type != "defect") {
        fail(element("statuses", i), "unknown entity_type " + base::Quote(type));
      }
    }
    uniqueIDs(p_.Categories, "categories");
    std::set<std::string> prefixes{"df", "doc"};  // defects and documents have fixed prefixes
    for (size_t i = 0; i < p_.Categories.size(); ++i) {
      const client::Category& c = p_.Categories[i];
      const std::string where = element("categories", i);
      if (c.EntityType != "requirement" && c.EntityType != "task" && c.EntityType != "constraint") {
        fail(where, "unknown entity_type " + base::Quote(c.EntityType));
      }
      // The length is tested before Prefix[0] is read. "FR" and "R2" pass; "2FA" fails on its
      // first character, "fr" on its case and "REQUIRE" on its seven letters.
      if (c.Prefix.empty() || c.Prefix.size() > 6 || !(c.Prefix[0] >= 'A' && c.Prefix[0] <= 'Z') ||
          c.Prefix.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos) {
        fail(where, "prefix " + base::Quote(c.Prefix) + " is not one to six upper-case letters and digits");
      }
      // The prefixes of requirement, task and constraint categories share this set. Two categories
      // with the same prefix could otherwise both claim an identifier such as "FR-1".
      if (!prefixes.insert(base::ToLower(c.Prefix)).second) fail(where, "repeats the prefix " + base::Quote(c.Prefix));
    }
    uniqueIDs(p_.Sprints, "sprints");
    uniqueIDs(p_.Milestones, "milestones");
    uniqueIDs(p_.PyramidLevels, "pyramid_levels");
    for (size_t i = 0; i < p_.PyramidLevels.size(); ++i) {
      ref(p_.PyramidLevels, p_.PyramidLevels[i].ParentID, true, element("pyramid_levels", i), "parent_id");
    }
    uniqueIDs(p_.Environments, "runtime_environments");
    uniqueIDs(p_.Campaigns, "campaigns");
  }

  // Components may name a milestone; capabilities may name a component and a milestone. All three
  // references may be empty.
  void structure() {
    uniqueIDs(p_.Components, "components");
    for (size_t i = 0; i < p_.Components.size(); ++i) {
      ref(p_.Milestones, p_.Components[i].MilestoneID, true, element("components", i), "milestone_id");
    }
    uniqueIDs(p_.Capabilities, "capabilities");
    for (size_t i = 0; i < p_.Capabilities.size(); ++i) {
      const std::string where = element("capabilities", i);
      ref(p_.Components, p_.Capabilities[i].ComponentID, true, where, "component_id");
      ref(p_.Milestones, p_.Capabilities[i].MilestoneID, true, where, "milestone_id");
    }
  }

  // Tasks stand in the same list as requirements and differ by Kind, so both are checked here and
  // either may be the other's parent.
  void requirements() {
    uniqueIDs(p_.Requirements, "requirements");
    for (size_t i = 0; i < p_.Requirements.size(); ++i) {
      client::Requirement& r = p_.Requirements[i];
      const std::string where = element("requirements", i);
      productID(r.ProductID, where);
      if (r.Kind != "requirement" && r.Kind != "task") fail(where, "unknown kind " + base::Quote(r.Kind));
      // The category is looked up by ID and kind together, because the identifier's prefix comes
      // from it.
      const client::Category* c = FindCategory(p_, r.CategoryID, r.Kind);
      if (c == nullptr) {
        fail(where, "category_id " + base::Quote(r.CategoryID) + " names no category of kind " + r.Kind);
        // Without a category there is no prefix to check against, and c must not be dereferenced.
        // The error is already recorded, so skipping the rest of this item hides nothing.
        continue;
      }
      identifier(c->Prefix, r.Identifier, r.SequenceNumber, where);
      if (FindStatus(p_, r.StatusID, "requirement") == nullptr) {
        fail(where, "status_id " + base::Quote(r.StatusID) + " names no requirement status");
      }
      ref(p_.Requirements, r.ParentID, true, where, "parent_id");
      ref(p_.Sprints, r.SprintID, true, where, "sprint_id");
      ref(p_.Milestones, r.MilestoneID, true, where, "milestone_id");
      // The relation is stored once, in document_links, which links() checks. A second copy inside
      // the item could disagree with it.
      if (!r.Documents.empty()) fail(where, "documents come from document_links");
    }
  }

  // Works like requirements(), with the kind fixed to "constraint" and a compliance state in place
  // of a status.
  void constraints() {
    uniqueIDs(p_.Constraints, "constraints");
    for (size_t i = 0; i < p_.Constraints.size(); ++i) {
      client::Constraint& c = p_.Constraints[i];
      const std::string where = element("constraints", i);
      productID(c.ProductID, where);
      const client::Category* cat = FindCategory(p_, c.CategoryID, "constraint");
      if (cat == nullptr) {
        fail(where, "category_id " + base::Quote(c.CategoryID) + " names no constraint category");
        continue;
      }
      identifier(cat->Prefix, c.Identifier, c.SequenceNumber, where);
      if (!IsComplianceState(c.ComplianceState)) {
        fail(where, "unknown compliance_state " + base::Quote(c.ComplianceState));
      }
      ref(p_.Milestones, c.MilestoneID, true, where, "milestone_id");
      if (!c.Documents.empty()) fail(where, "documents come from document_links");
    }
  }

  void defects() {
    uniqueIDs(p_.Defects, "defects");
    for (size_t i = 0; i < p_.Defects.size(); ++i) {
      client::Defect& d = p_.Defects[i];
      const std::string where = element("defects", i);
      productID(d.ProductID, where);
      // Defects have no category; the fixed prefix matches the "df" that lookups() reserves. The
      // same goes for "DOC" and "doc" in documents().
      identifier("DF", d.Identifier, d.SequenceNumber, where);
      if (!IsCriticality(d.Criticality)) fail(where, "unknown criticality " + base::Quote(d.Criticality));
      if (FindStatus(p_, d.StatusID, "defect") == nullptr) {
        fail(where, "status_id " + base::Quote(d.StatusID) + " names no defect status");
      }
      ref(p_.Environments, d.EnvironmentID, true, where, "environment_id");
      ref(p_.Sprints, d.SprintID, true, where, "sprint_id");
      ref(p_.Milestones, d.MilestoneID, true, where, "milestone_id");
    }
  }

  void documents() {
    uniqueIDs(p_.Documents, "documents");
    for (size_t i = 0; i < p_.Documents.size(); ++i) {
      StoredDocument& d = p_.Documents[i];
      const std::string where = element("documents", i);
      productID(d.ProductID, where);
      identifier("DOC", d.Identifier, d.SequenceNumber, where);
      // These four are overwritten from the latest revision below, so a value in the seed would be
      // lost. A revision of 0 counts as not given.
      if (!d.Title.empty() || !d.Body.empty() || !d.Format.empty() || d.Revision != 0) {
        fail(where, "title, body, format and revision come from the latest of its revisions");
      }
      if (d.Revisions.empty()) fail(where, "has no revisions");
      for (size_t r = 0; r < d.Revisions.size(); ++r) {
        const client::DocumentRevision& rev = d.Revisions[r];
        const std::string revWhere = member(where, element("revisions", r));
        // Index 0 must hold revision 1, index 1 revision 2 and so on. This makes back() the latest
        // revision, and its number equal to the count of revisions.
        if (rev.Revision != static_cast<int64_t>(r + 1)) fail(revWhere, "revisions must be numbered 1, 2, 3, ...");
        if (!IsDocumentFormat(rev.Format)) fail(revWhere, "unknown format " + base::Quote(rev.Format));
        // A revision may go without an author, but an author who is named must be a user of the
        // model.
        if (!rev.UserID.empty() && FindUser(m_, rev.UserID) == nullptr) {
          fail(revWhere, "user_id " + base::Quote(rev.UserID) + " names no user");
        }
      }
      if (!IsDocumentState(d.State)) fail(where, "unknown state " + base::Quote(d.State));
      ref(p_.Documents, d.SupersededByID, true, where, "superseded_by_id");
      ref(p_.Components, d.ComponentID, true, where, "component_id");
      ref(p_.Capabilities, d.CapabilityID, true, where, "capability_id");
      ref(p_.Milestones, d.MilestoneID, true, where, "milestone_id");
      // Once a problem is recorded the model will be refused, so nothing more is derived. The test
      // on Revisions also guards back() and front(), which are undefined on an empty vector.
      if (err_ || d.Revisions.empty()) continue;
      const client::DocumentRevision& latest = d.Revisions.back();
      d.Title = latest.Title;
      d.Body = latest.Body;
      d.Format = latest.Format;
      d.Revision = latest.Revision;
      // Needs d.Format, which was copied from the revision just above; called earlier it would get
      // the empty format.
      d.FileName = FileName(d.Identifier, d.Format);
      // Times given in the seed win. Otherwise a document counts as created with its first
      // revision and updated with its latest, so one with a single revision gets the same time
      // twice.
      if (d.CreatedAt.empty()) d.CreatedAt = d.Revisions.front().CreatedAt;
      if (d.UpdatedAt.empty()) d.UpdatedAt = latest.CreatedAt;
    }
  }

  void testCases() {
    uniqueIDs(p_.TestCases, "test_cases");
    std::set<std::string> testIdentifiers;
    for (size_t i = 0; i < p_.TestCases.size(); ++i) {
      const client::TestCase& t = p_.TestCases[i];
      const std::string where = element("test_cases", i);
      if (!IsExecutionMode(t.ExecutionMode)) fail(where, "unknown execution_mode " + base::Quote(t.ExecutionMode));
      // An empty test_identifier means none, and many test cases may lack one. Those given are
      // compared as written, with case, and apart from identifiers_.
      if (!t.TestIdentifier.empty() && !testIdentifiers.insert(t.TestIdentifier).second) {
        fail(where, "repeats the test_identifier " + base::Quote(t.TestIdentifier));
      }
      ref(p_.Components, t.ComponentID, true, where, "component_id");
      ref(p_.Capabilities, t.CapabilityID, true, where, "capability_id");
      ref(p_.PyramidLevels, t.PyramidLevelID, true, where, "pyramid_level_id");
      if (!t.Documents.empty()) fail(where, "documents come from document_links");
    }
  }

  void comments() {
    uniqueIDs(p_.Comments, "comments");
    for (size_t i = 0; i < p_.Comments.size(); ++i) {
      const StoredComment& c = p_.Comments[i];
      // The ID alone isn't enough: the owner must exist under the stated type.
      if (!CommentOwnerExists(p_, c.OwnerType, c.OwnerID)) {
        fail(element("comments", i), "owner " + c.OwnerType + " " + base::Quote(c.OwnerID) + " names nothing");
      }
    }
  }

  // Both ends of a link are required, so these references pass false for optional. The two kinds
  // of link that differ are assignees, whose item may come from either of two lists, and defect
  // links, whose target need not exist.
  void links() {
    for (size_t i = 0; i < p_.CapabilityRequirements.size(); ++i) {
      const auto& l = p_.CapabilityRequirements[i];
      const std::string where = element("capability_requirements", i);
      ref(p_.Capabilities, l.CapabilityID, false, where, "capability_id");
      ref(p_.Requirements, l.RequirementID, false, where, "requirement_id");
    }
    for (size_t i = 0; i < p_.ConstraintCapabilities.size(); ++i) {
      const auto& l = p_.ConstraintCapabilities[i];
      const std::string where = element("constraint_capabilities", i);
      ref(p_.Constraints, l.ConstraintID, false, where, "constraint_id");
      ref(p_.Capabilities, l.CapabilityID, false, where, "capability_id");
    }
    for (size_t i = 0; i < p_.Assignees.size(); ++i) {
      const auto& a = p_.Assignees[i];
      // The seed doesn't say which list an assignee's item is in, so both are tried. Tasks are
      // found among the requirements.
      if (!known(p_.Requirements, a.ItemID) && !known(p_.Defects, a.ItemID)) {
        fail(element("assignees", i), "item_id " + base::Quote(a.ItemID) + " names no requirement, task or defect");
      }
    }
    // Defect links may point at items that were deleted since: the client
    // shows those as "(deleted)".
    uniqueIDs(p_.DefectLinks, "defect_links");
    for (size_t i = 0; i < p_.DefectLinks.size(); ++i) {
      const auto& l = p_.DefectLinks[i];
      ref(p_.Defects, l.DefectID, false, element("defect_links", i), "defect_id");
      if (l.TargetID.empty()) fail(element("defect_links", i), "has no target_id");
    }
    for (size_t i = 0; i < p_.DocumentLinks.size(); ++i) {
      const auto& l = p_.DocumentLinks[i];
      const std::string where = element("document_links", i);
      ref(p_.Documents, l.DocumentID, false, where, "document_id");
      // Inside this loop the name hides the method known(). The type is tested first, so a
      // document can be linked to a requirement, constraint or test case but not, say, to a
      // defect.
      const bool known =
          (l.TargetType == "requirement" || l.TargetType == "constraint" || l.TargetType == "test_case") &&
          ItemExists(p_, l.TargetType, l.TargetID);
      if (!known) fail(where, "target " + l.TargetType + " " + base::Quote(l.TargetID) + " names nothing");
    }
    for (size_t i = 0; i < p_.TestCaseRequirements.size(); ++i) {
      const auto& l = p_.TestCaseRequirements[i];
      const std::string where = element("test_case_requirements", i);
      ref(p_.TestCases, l.TestCaseID, false, where, "test_case_id");
      ref(p_.Requirements, l.RequirementID, false, where, "requirement_id");
    }
    for (size_t i = 0; i < p_.TestCaseEnvironments.size(); ++i) {
      const auto& l = p_.TestCaseEnvironments[i];
      const std::string where = element("test_case_environments", i);
      ref(p_.TestCases, l.TestCaseID, false, where, "test_case_id");
      ref(p_.Environments, l.EnvironmentID, false, where, "environment_id");
    }
    for (size_t i = 0; i < p_.CampaignTestCases.size(); ++i) {
      const auto& l = p_.CampaignTestCases[i];
      const std::string where = element("campaign_test_cases", i);
      ref(p_.Campaigns, l.CampaignID, false, where, "campaign_id");
      ref(p_.TestCases, l.TestCaseID, false, where, "test_case_id");
    }
  }

  // Results keep the title and environment name they were recorded with,
  // so their test case and environment may have been deleted since.
  void results() {
    // The campaign must still exist and the defect may be left out. A status must be present, but
    // its text isn't held against a set of values.
    uniqueIDs(p_.Results, "results");
    for (size_t i = 0; i < p_.Results.size(); ++i) {
      const client::CampaignResult& r = p_.Results[i];
      const std::string where = element("results", i);
      ref(p_.Campaigns, r.CampaignID, false, where, "campaign_id");
      ref(p_.Defects, r.DefectID, true, where, "defect_id");
      if (r.Status.empty()) fail(where, "has no status");
    }
  }

  // The whole model, read here for user lookups. p_ is an element of its Products, so that vector
  // must not be resized during a check.
  const Model& m_;
  // Changed in place: product IDs, sequence numbers and the derived document fields are written
  // through this reference.
  ProductModel& p_;
  std::string path_;
  // Lower-case identifiers seen so far, filled by identifier() over several steps.
  std::set<std::string> identifiers_;
  // Built on demand by known(), with the address of a list as key.
  std::map<const void*, std::unordered_set<std::string_view>> indexes_;
  // Set once by fail(). documents() also reads it to decide whether deriving still makes sense.
  base::Error err_;
};

// Returns at the first problem. Users come before tokens and products, because both refer to them
// by ID.
base::Error checkModel(Model& m) {
  if (m.Version.Version.empty()) return base::New("version: has no version");
  std::set<std::string> users;
  for (size_t i = 0; i < m.Users.size(); ++i) {
    const client::User& u = m.Users[i];
    if (u.ID.empty() || u.Username.empty()) return base::New(element("users", i) + ": needs an id and a username");
    if (!users.insert(u.ID).second) return base::New(element("users", i) + ": repeats the id " + base::Quote(u.ID));
    if (u.Token) return base::New(element("users", i) + ": token restrictions belong to tokens");
  }
  std::set<std::string> tokens;
  for (size_t i = 0; i < m.Tokens.size(); ++i) {
    const Token& t = m.Tokens[i];
    const std::string where = element("tokens", i);
    if (t.Value.empty()) return base::New(where + ": has no token");
    // The message gives the token's place and leaves out its value, so the credential isn't
    // repeated in output.
    if (!tokens.insert(t.Value).second) return base::New(where + ": repeats a token");
    if (FindUser(m, t.UserID) == nullptr)
      return base::New(where + ": user_id " + base::Quote(t.UserID) + " names no user");
    // An empty role_cap passes; one that is given must be a role that ParseRole knows.
    if (t.Restriction && !t.Restriction->RoleCap.empty() && ParseRole(t.Restriction->RoleCap) == Role::None) {
      return base::New(where + ": unknown role_cap " + base::Quote(t.Restriction->RoleCap));
    }
  }
  std::set<std::string> products;
  for (size_t i = 0; i < m.Products.size(); ++i) {
    // An empty product ID passes here the first time and is then refused by ProductCheck::Run.
    if (!products.insert(m.Products[i].Product.ID).second) {
      return base::New(element("products", i) + ": repeats the product id " + base::Quote(m.Products[i].Product.ID));
    }
    if (base::Error e = ProductCheck(m, m.Products[i], element("products", i)).Run()) return e;
  }
  return {};
}

}  // namespace

base::Result<Model> LoadModel(std::string_view seed) {
  base::Result<json::Document> doc = json::Parse(seed);
  if (!doc.ok()) return doc.error();
  if (!doc->is_object()) return base::New("the seed is not a JSON object");
  // Built on the first call and reused afterwards; initialising a function's static variable is
  // thread-safe.
  static const json::Value schema = json::Schema<Model>(false);
  // Must come before decoding: the decoded Model no longer shows which keys the text had.
  if (base::Error e = checkKeys(*doc, schema, "")) return e;
  Model m;
  if (base::Error e = json::Decode(*doc, m)) return e;
  if (base::Error e = checkModel(m)) return e;
  // A fixed start value, so that loading the same seed twice gives the same state.
  m.idState = 0x5EED;
  return m;
}

}  // namespace mock
