// The mock service's product model: users and their tokens, and per
// product every item with the links between them. The seed file is this
// model in JSON; each type lists its fields once, which gives the seed's
// keys, its decoding and the strict key check of LoadModel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "client/item_records.h"
#include "client/product_records.h"

namespace mock {

using json::field;
using json::omitempty;

// A personal access token. Tokens are fixtures of a mock that listens on
// the loopback interface only.
struct Token {
  std::string Name;  // what the token is for; only for readers of the seed
  std::string Value;
  std::string UserID;
  std::optional<client::TokenRestriction> Restriction;  // absent: unrestricted
  bool Revoked = false;

  static constexpr auto Fields() {
    return json::fields(field("name", &Token::Name), field("token", &Token::Value), field("user_id", &Token::UserID),
                        field("restriction", &Token::Restriction, omitempty),
                        field("revoked", &Token::Revoked, omitempty));
  }
};

// A document with its history; the document's title, format, body and
// revision number are those of its latest revision.
struct StoredDocument : client::Document {
  std::vector<client::DocumentRevision> Revisions;  // oldest first

  static constexpr auto Fields() {
    return json::fields(client::Document::Fields(), field("revisions", &StoredDocument::Revisions));
  }
};

struct StoredComment : client::Comment {
  std::string OwnerType;
  std::string OwnerID;

  static constexpr auto Fields() {
    return json::fields(client::Comment::Fields(), field("owner_type", &StoredComment::OwnerType),
                        field("owner_id", &StoredComment::OwnerID));
  }
};

struct StoredDefectLink : client::DefectLink {
  std::string DefectID;

  static constexpr auto Fields() {
    return json::fields(client::DefectLink::Fields(), field("defect_id", &StoredDefectLink::DefectID));
  }
};

struct StoredTestCaseRequirement : client::TestCaseRequirement {
  std::string TestCaseID;

  static constexpr auto Fields() {
    return json::fields(client::TestCaseRequirement::Fields(),
                        field("test_case_id", &StoredTestCaseRequirement::TestCaseID));
  }
};

struct CapabilityRequirement {
  std::string CapabilityID, RequirementID;
  bool operator==(const CapabilityRequirement&) const = default;

  static constexpr auto Fields() {
    return json::fields(field("capability_id", &CapabilityRequirement::CapabilityID),
                        field("requirement_id", &CapabilityRequirement::RequirementID));
  }
};

struct ConstraintCapability {
  std::string ConstraintID, CapabilityID;
  bool operator==(const ConstraintCapability&) const = default;

  static constexpr auto Fields() {
    return json::fields(field("constraint_id", &ConstraintCapability::ConstraintID),
                        field("capability_id", &ConstraintCapability::CapabilityID));
  }
};

// A person assigned to a requirement, task or defect.
struct Assignee {
  std::string ItemID, UserID;

  static constexpr auto Fields() {
    return json::fields(field("item_id", &Assignee::ItemID), field("user_id", &Assignee::UserID));
  }
};

// A document linked to a requirement, constraint or test case.
struct DocumentLink {
  std::string DocumentID, TargetType, TargetID;  // TargetType: requirement, constraint or test_case
  bool operator==(const DocumentLink&) const = default;

  static constexpr auto Fields() {
    return json::fields(field("document_id", &DocumentLink::DocumentID),
                        field("target_type", &DocumentLink::TargetType), field("target_id", &DocumentLink::TargetID));
  }
};

// A runtime environment a test case is run in.
struct TestCaseEnvironment {
  std::string TestCaseID, EnvironmentID;

  static constexpr auto Fields() {
    return json::fields(field("test_case_id", &TestCaseEnvironment::TestCaseID),
                        field("environment_id", &TestCaseEnvironment::EnvironmentID));
  }
};

// A test case in a campaign's scope.
struct CampaignTestCase {
  std::string CampaignID, TestCaseID;

  static constexpr auto Fields() {
    return json::fields(field("campaign_id", &CampaignTestCase::CampaignID),
                        field("test_case_id", &CampaignTestCase::TestCaseID));
  }
};

struct ProductModel {
  client::Product Product;
  std::vector<client::Member> Members;
  std::vector<client::Status> Statuses;
  std::vector<client::Category> Categories;
  std::vector<client::Sprint> Sprints;
  std::vector<client::Milestone> Milestones;
  std::vector<client::PyramidLevel> PyramidLevels;
  std::vector<client::RuntimeEnvironment> Environments;
  std::vector<client::Component> Components;
  std::vector<client::Capability> Capabilities;
  std::vector<client::Requirement> Requirements;  // their documents come from DocumentLinks
  std::vector<client::Constraint> Constraints;
  std::vector<client::Defect> Defects;
  std::vector<StoredDocument> Documents;
  std::vector<client::TestCase> TestCases;
  std::vector<client::Campaign> Campaigns;
  std::vector<StoredComment> Comments;
  std::vector<CapabilityRequirement> CapabilityRequirements;
  std::vector<ConstraintCapability> ConstraintCapabilities;
  std::vector<Assignee> Assignees;
  std::vector<StoredDefectLink> DefectLinks;
  std::vector<DocumentLink> DocumentLinks;
  std::vector<StoredTestCaseRequirement> TestCaseRequirements;
  std::vector<TestCaseEnvironment> TestCaseEnvironments;
  std::vector<CampaignTestCase> CampaignTestCases;
  std::vector<client::CampaignResult> Results;

  static constexpr auto Fields() {
    return json::fields(
        field("product", &ProductModel::Product), field("members", &ProductModel::Members),
        field("statuses", &ProductModel::Statuses), field("categories", &ProductModel::Categories),
        field("sprints", &ProductModel::Sprints), field("milestones", &ProductModel::Milestones),
        field("pyramid_levels", &ProductModel::PyramidLevels),
        field("runtime_environments", &ProductModel::Environments), field("components", &ProductModel::Components),
        field("capabilities", &ProductModel::Capabilities), field("requirements", &ProductModel::Requirements),
        field("constraints", &ProductModel::Constraints), field("defects", &ProductModel::Defects),
        field("documents", &ProductModel::Documents), field("test_cases", &ProductModel::TestCases),
        field("campaigns", &ProductModel::Campaigns), field("comments", &ProductModel::Comments),
        field("capability_requirements", &ProductModel::CapabilityRequirements),
        field("constraint_capabilities", &ProductModel::ConstraintCapabilities),
        field("assignees", &ProductModel::Assignees), field("defect_links", &ProductModel::DefectLinks),
        field("document_links", &ProductModel::DocumentLinks),
        field("test_case_requirements", &ProductModel::TestCaseRequirements),
        field("test_case_environments", &ProductModel::TestCaseEnvironments),
        field("campaign_test_cases", &ProductModel::CampaignTestCases), field("results", &ProductModel::Results));
  }
};

struct Model {
  client::ServerVersion Version;
  std::vector<client::User> Users;  // without token restrictions; those belong to tokens
  std::vector<Token> Tokens;
  std::vector<ProductModel> Products;
  uint64_t idState = 0;  // source of new IDs; not part of the seed

  static constexpr auto Fields() {
    return json::fields(field("version", &Model::Version), field("users", &Model::Users),
                        field("tokens", &Model::Tokens), field("products", &Model::Products));
  }
};

// Roles in a product, weakest first.
enum class Role { None, Viewer, Tester, Developer, Owner };
Role ParseRole(std::string_view name);  // Role::None for an unknown name
std::string_view RoleName(Role role);

// Value sets the service checks.
bool IsCriticality(std::string_view s);
bool IsComplianceState(std::string_view s);
bool IsDocumentFormat(std::string_view s);
bool IsDocumentState(std::string_view s);
bool IsExecutionMode(std::string_view s);
bool IsCommentOwnerType(std::string_view s);  // the types a client may comment on

// The item with exactly this ID, or null.
template <class T>
T* FindByID(std::vector<T>& items, std::string_view id) {
  for (T& item : items) {
    if (item.ID == id) return &item;
  }
  return nullptr;
}
template <class T>
const T* FindByID(const std::vector<T>& items, std::string_view id) {
  return FindByID(const_cast<std::vector<T>&>(items), id);
}

// The item with this ID, or whose identifier equals ref ignoring case.
template <class T>
T* FindByRef(std::vector<T>& items, std::string_view ref) {
  if (T* exact = FindByID(items, ref)) return exact;
  for (T& item : items) {
    if (!item.Identifier.empty() && base::EqualFold(item.Identifier, ref)) return &item;
  }
  return nullptr;
}
template <class T>
const T* FindByRef(const std::vector<T>& items, std::string_view ref) {
  return FindByRef(const_cast<std::vector<T>&>(items), ref);
}

// Removes every element for which drop is true; returns how many went.
template <class T, class Pred>
size_t RemoveIf(std::vector<T>& items, Pred drop) {
  const size_t before = items.size();
  std::erase_if(items, drop);
  return before - items.size();
}

// Whether an item of the type exists: requirement (either kind), task,
// constraint, defect, test_case, capability, component or document.
bool ItemExists(const ProductModel& p, std::string_view type, std::string_view id);
// Whether a comment's owner exists; a requirement owner must not be a task.
bool CommentOwnerExists(const ProductModel& p, std::string_view type, std::string_view id);

ProductModel* FindProduct(Model& m, std::string_view id);
const client::User* FindUser(const Model& m, std::string_view id);
const client::Member* FindMember(const ProductModel& p, std::string_view userID);

// The workflow's default status of an entity type, or null.
const client::Status* DefaultStatus(const ProductModel& p, std::string_view entityType);
// The product's default category of an entity type: the first by position.
const client::Category* DefaultCategory(const ProductModel& p, std::string_view entityType);
const client::Status* FindStatus(const ProductModel& p, std::string_view id, std::string_view entityType);
const client::Category* FindCategory(const ProductModel& p, std::string_view id, std::string_view entityType);

// The next sequence number for identifiers with this prefix.
int64_t NextSequence(const ProductModel& p, std::string_view prefix);

// A document's file name: its identifier and the extension of its format.
std::string FileName(std::string_view identifier, std::string_view format);

// The documents linked to an item, as other items show them.
std::vector<client::DocumentRef> LinkedDocuments(const ProductModel& p, std::string_view targetType,
                                                 std::string_view targetID);

// A new ID in the service's form (a random-looking UUID). The sequence is
// fixed for a model loaded from the same seed, so runs are repeatable.
std::string NewID(Model& m);

// The current time as the service writes timestamps (UTC, seconds).
std::string Now();

}  // namespace mock
