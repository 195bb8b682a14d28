// The small records that recur in every view: a reference to a linked item
// and a comment as readers see it.
#pragma once

#include <string>

#include "json/record.h"

namespace ops {

// A linked item: its ID, identifier (FR-12, DOC-3; capabilities have none)
// and title (or a capability's name).
struct Ref {
  std::string ID;
  std::string Identifier;
  std::string Title;

  static constexpr auto Fields() {
    return json::fields(json::field("id", &Ref::ID), json::field("identifier", &Ref::Identifier, json::omitempty),
                        json::field("title", &Ref::Title));
  }
};

// A comment with its author's name in place of the user ID.
struct CommentView {
  std::string Author;
  std::string CreatedAt;
  std::string Body;

  static constexpr auto Fields() {
    return json::fields(json::field("author", &CommentView::Author), json::field("created_at", &CommentView::CreatedAt),
                        json::field("body", &CommentView::Body));
  }
};

// What adding a comment returns: the owner as commented and the stored comment.
struct CommentResult {
  std::string OwnerType;
  Ref Owner;
  CommentView Comment;

  static constexpr auto Fields() {
    return json::fields(json::field("owner_type", &CommentResult::OwnerType),
                        json::field("owner", &CommentResult::Owner), json::field("comment", &CommentResult::Comment));
  }
};

}  // namespace ops
