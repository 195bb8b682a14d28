// Comments on the product's items.
#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace comments_endpoints {
namespace {

base::Result<Reply> list(Call& c) {
  const std::string type = c.q("owner_type"), id = c.q("owner_id");
  std::vector<client::Comment> out;
  for (const StoredComment& x : c.p().Comments) {
    // An empty filter matches everything, so owner_id alone finds comments whatever their owner
    // type. The copy into client::Comment keeps only that part of the stored comment, without the
    // owner fields.
    if ((type.empty() || x.OwnerType == type) && (id.empty() || x.OwnerID == id)) out.push_back(x);
  }
  return Data(out);
}

// Developers comment on everything; testers on defects and test cases.
base::Result<Reply> create(Call& c) {
  // The body comes before the permission check here because the role needed depends on its
  // owner_type.
  auto body = c.decode<client::CommentBody>();
  if (!body.ok()) return body.error();
  const std::string& type = body->OwnerType;
  if (!IsCommentOwnerType(type)) {
    return Invalid("cannot comment on " + base::Quote(type) +
                   "; owner_type must be requirement, task, constraint, defect, test_case, capability or component");
  }
  const Role need = type == "defect" || type == "test_case" ? Role::Tester : Role::Developer;
  if (base::Error e = c.require(need, "commenting on a " + type)) return e;
  // This follows the role check, so a caller who lacks the role is refused before learning whether
  // the owner exists.
  if (!CommentOwnerExists(c.p(), type, body->OwnerID)) {
    return Invalid("owner_id " + base::Quote(body->OwnerID) + " names no " + type + " in this product");
  }
  // Trimming serves only the test for emptiness; the text is stored as sent, outer spaces
  // included.
  if (Trimmed(body->Body).empty()) return Invalid("the comment body is empty");
  StoredComment comment;
  comment.ID = c.newID();
  comment.UserID = c.who.user->ID;
  comment.Body = body->Body;
  comment.CreatedAt = c.now;
  comment.OwnerType = type;
  comment.OwnerID = body->OwnerID;
  c.p().Comments.push_back(comment);
  // The cast picks the type that is answered, giving a new comment the same shape as an entry of
  // list.
  return Data(static_cast<const client::Comment&>(comment), 201);
}

}  // namespace
}  // namespace comments_endpoints

void AddCommentEndpoints(Router& r) {
  using namespace comments_endpoints;
  r.Add("GET", "/products/{}/comments", list);
  r.Add("POST", "/products/{}/comments", create);
}

}  // namespace mock
