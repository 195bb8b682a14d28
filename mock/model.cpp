/*
 * Answers questions about the model by scanning its vectors in order, and makes the IDs, sequence
 * numbers and timestamps for new records. The find functions return pointers into those vectors,
 * so a result holds only until its vector is changed in size; a miss is null. NewID is the one
 * function here that changes the model: it advances idState, so calls on the same model must not
 * overlap.
 */
#include "mock/model.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

namespace mock {

namespace {

// The order must follow the Role enum, shifted by one because None has no entry here: viewer at
// index 0 is Role::Viewer, which is 1.
constexpr std::array kRoles{std::string_view("viewer"), std::string_view("tester"), std::string_view("developer"),
                            std::string_view("owner")};

template <size_t N>
bool oneOf(std::string_view s, const std::array<std::string_view, N>& set) {
  return std::find(set.begin(), set.end(), s) != set.end();
}

}  // namespace

Role ParseRole(std::string_view name) {
  for (size_t i = 0; i < kRoles.size(); ++i) {
    // For example, "tester" is found at index 1 and becomes 2, Role::Tester. Case matters.
    if (kRoles[i] == name) return static_cast<Role>(i + 1);
  }
  return Role::None;
}

std::string_view RoleName(Role role) {
  // None is handled apart because 0 - 1 would wrap around to a huge index.
  return role == Role::None ? std::string_view("none") : kRoles[static_cast<size_t>(role) - 1];
}

bool IsCriticality(std::string_view s) {
  return oneOf(s, std::array<std::string_view, 4>{"critical", "high", "medium", "low"});
}

bool IsComplianceState(std::string_view s) {
  return oneOf(s, std::array<std::string_view, 3>{"not_assessed", "met", "violated"});
}

bool IsDocumentFormat(std::string_view s) {
  return oneOf(s,
               std::array<std::string_view, 8>{"markdown", "text", "json", "yaml", "xml", "proto", "sql", "graphql"});
}

bool IsDocumentState(std::string_view s) {
  return oneOf(s, std::array<std::string_view, 3>{"draft", "current", "superseded"});
}

bool IsExecutionMode(std::string_view s) { return oneOf(s, std::array<std::string_view, 2>{"manual", "automatic"}); }

// Narrower than ItemExists, which also knows documents.
bool IsCommentOwnerType(std::string_view s) {
  return oneOf(s, std::array<std::string_view, 7>{"requirement", "task", "constraint", "defect", "test_case",
                                                  "capability", "component"});
}

bool ItemExists(const ProductModel& p, std::string_view type, std::string_view id) {
  if (type == "requirement") return FindByID(p.Requirements, id) != nullptr;
  // Tasks are stored among the requirements and told apart by Kind, so a plain requirement's ID is
  // no match here.
  if (type == "task") {
    const client::Requirement* r = FindByID(p.Requirements, id);
    return r != nullptr && r->Kind == "task";
  }
  if (type == "constraint") return FindByID(p.Constraints, id) != nullptr;
  if (type == "defect") return FindByID(p.Defects, id) != nullptr;
  if (type == "test_case") return FindByID(p.TestCases, id) != nullptr;
  if (type == "capability") return FindByID(p.Capabilities, id) != nullptr;
  if (type == "component") return FindByID(p.Components, id) != nullptr;
  if (type == "document") return FindByID(p.Documents, id) != nullptr;
  return false;
}

// A task's ID given with type "requirement" is refused, so its comments can only be filed under
// "task". Other types go to ItemExists, which accepts documents too; IsCommentOwnerType has to
// rule those out separately.
bool CommentOwnerExists(const ProductModel& p, std::string_view type, std::string_view id) {
  if (type == "requirement") {
    const client::Requirement* r = FindByID(p.Requirements, id);
    return r != nullptr && r->Kind == "requirement";
  }
  return ItemExists(p, type, id);
}

ProductModel* FindProduct(Model& m, std::string_view id) {
  for (ProductModel& p : m.Products) {
    if (p.Product.ID == id) return &p;
  }
  return nullptr;
}

const client::User* FindUser(const Model& m, std::string_view id) { return FindByID(m.Users, id); }

const client::Member* FindMember(const ProductModel& p, std::string_view userID) {
  for (const client::Member& member : p.Members) {
    if (member.UserID == userID) return &member;
  }
  return nullptr;
}

const client::Status* DefaultStatus(const ProductModel& p, std::string_view entityType) {
  for (const client::Status& s : p.Statuses) {
    if (s.EntityType == entityType && s.IsDefault) return &s;
  }
  return nullptr;
}

const client::Category* DefaultCategory(const ProductModel& p, std::string_view entityType) {
  const client::Category* best = nullptr;
  for (const client::Category& c : p.Categories) {
    // The strict comparison keeps the earlier category on a tie: positions 2, 1, 1 give the second
    // one.
    if (c.EntityType == entityType && (best == nullptr || c.Position < best->Position)) best = &c;
  }
  return best;
}

const client::Status* FindStatus(const ProductModel& p, std::string_view id, std::string_view entityType) {
  const client::Status* s = FindByID(p.Statuses, id);
  // A status that exists for another entity type counts as not found, so a defect can't be given a
  // requirement's status.
  return s != nullptr && s->EntityType == entityType ? s : nullptr;
}

const client::Category* FindCategory(const ProductModel& p, std::string_view id, std::string_view entityType) {
  const client::Category* c = FindByID(p.Categories, id);
  return c != nullptr && c->EntityType == entityType ? c : nullptr;
}

namespace {

// The number of an identifier "PREFIX-n" with this prefix (ignoring case), or 0.
int64_t sequenceOf(std::string_view identifier, std::string_view prefix) {
  // The length is tested first, which keeps the index of the dash in range and demands at least
  // one character after it. With prefix "REQ", "req-12" gives 12 while "REQ-" gives 0.
  if (identifier.size() <= prefix.size() + 1 || identifier[prefix.size()] != '-' ||
      !base::EqualFold(identifier.substr(0, prefix.size()), prefix)) {
    return 0;
  }
  int64_t n = 0;
  for (const char c : identifier.substr(prefix.size() + 1)) {
    // The limit is tested before multiplying, so n stays at or below 10,000,000,009 and can't
    // overflow. Identifiers with longer numbers or other characters yield 0 and don't count.
    if (c < '0' || c > '9' || n > 1'000'000'000) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// One above the highest number in the four lists together: REQ-3 and REQ-7 give 8, and no match
// gives 1. Gaps are not filled, but removing the highest item frees its number.
int64_t NextSequence(const ProductModel& p, std::string_view prefix) {
  int64_t top = 0;
  auto see = [&](std::string_view identifier) { top = std::max(top, sequenceOf(identifier, prefix)); };
  for (const auto& r : p.Requirements) see(r.Identifier);
  for (const auto& c : p.Constraints) see(c.Identifier);
  for (const auto& d : p.Defects) see(d.Identifier);
  for (const auto& d : p.Documents) see(d.Identifier);
  return top + 1;
}

std::string FileName(std::string_view identifier, std::string_view format) {
  std::string name(identifier);
  if (format == "markdown") return name + ".md";
  if (format == "json" || format == "yaml" || format == "xml" || format == "proto" || format == "sql" ||
      format == "graphql") {
    return name + "." + std::string(format);
  }
  // Plain text ends up here, and so does a format that isn't listed above.
  return name + ".txt";
}

std::vector<client::DocumentRef> LinkedDocuments(const ProductModel& p, std::string_view targetType,
                                                 std::string_view targetID) {
  std::vector<client::DocumentRef> refs;
  // The result follows the order of the links, not of the documents. A link whose document no
  // longer exists is skipped.
  for (const DocumentLink& link : p.DocumentLinks) {
    if (link.TargetType != targetType || link.TargetID != targetID) continue;
    if (const StoredDocument* d = FindByID(p.Documents, link.DocumentID)) {
      refs.push_back({.ID = d->ID, .Identifier = d->Identifier, .Title = d->Title, .State = d->State});
    }
  }
  return refs;
}

std::string NewID(Model& m) {
  // splitmix64: a well-spread sequence from a plain counter.
  auto next = [&] {
    uint64_t z = (m.idState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  // Each ID takes two steps of the counter, high half first; changing the number or order of these
  // calls changes the IDs a seed leads to.
  const uint64_t hi = next();
  const uint64_t lo = next();
  std::array<unsigned char, 16> b{};
  for (int i = 0; i < 8; ++i) {
    // The highest byte comes first: i = 0 shifts by 56 and i = 7 by 0.
    b[i] = static_cast<unsigned char>(hi >> (56 - 8 * i));
    b[8 + i] = static_cast<unsigned char>(lo >> (56 - 8 * i));
  }
  // Only the marked bits are replaced: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in the next
  // line.
  b[6] = (b[6] & 0x0F) | 0x40;  // version 4
  b[8] = (b[8] & 0x3F) | 0x80;  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (size_t i = 0; i < b.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += kHex[b[i] >> 4];
    id += kHex[b[i] & 0x0F];
  }
  return id;
}

std::string Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // gmtime_r fills the local tm, whereas gmtime would share one buffer between threads.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace mock
