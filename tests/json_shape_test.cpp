// The checker that holds command JSON to the declared view records must
// itself catch each kind of difference.
#include "support/json_shape.h"

#include <gtest/gtest.h>

#include "cli/ops/refs.h"

namespace {

using testing_support::ShapeMismatch;

// Feeds ShapeMismatch hand-written JSON texts and compares the message it returns with the exact
// one wanted; an empty message means that the text fits. Thread is the record the texts are held
// to. It has one nested object and one array of records, so the cases reach paths of both kinds,
// such as $.owner.id and $.comments[0].
struct Thread {
  ops::Ref Owner;
  std::vector<ops::CommentView> Comments;

  static constexpr auto Fields() {
    // The order of these two is checked as well: the third case gives the same keys the other way
    // round and expects $.owner to be named.
    return json::fields(json::field("owner", &Thread::Owner), json::field("comments", &Thread::Comments));
  }
};

TEST(JSONShape, CatchesEveryDifferenceFromTheDeclaredFields) {
  const std::string comment = R"({"author":"ann","created_at":"t","body":"b"})";
  const struct {
    std::string text, want;
  } cases[] = {
      {R"({"owner":{"id":"1","identifier":"FR-1","title":"T"},"comments":[)" + comment + "]}", ""},
      {R"({"owner":{"id":"1","title":"T"},"comments":[]})", ""},  // left out when empty
      {R"({"comments":[],"owner":{"id":"1","title":"T"}})", "$.owner: out of declaration order"},
      {R"({"owner":{"title":"T","id":"1"},"comments":[]})", "$.owner.id: out of declaration order"},
      {R"({"owner":{"id":"1","title":"T"}})", "$: required key \"comments\" missing"},
      {R"({"owner":{"id":"1","title":"T"},"comments":null})",
       "$.comments: null where the schema says [\"null\",\"array\"]"},
      {R"({"owner":{"id":"1","title":"T"},"comments":[{"author":"ann","created_at":"t"}]})",
       "$.comments[0]: required key \"body\" missing"},
      {R"({"owner":{"id":1,"title":"T"},"comments":[]})", "$.owner.id: integer where the schema says \"string\""},
      {R"({"owner":{"id":"1","title":"T","extra":true},"comments":[]})", "$.owner.extra: not a declared key"},
      {"[]", "$: array where the schema says \"object\""},
      {"{", "not one JSON value: {"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShapeMismatch<Thread>(c.text), c.want) << c.text;
  // An array may also be the outermost type, and an empty one has no element that could differ.
  EXPECT_EQ(ShapeMismatch<std::vector<Thread>>("[]"), "");
}

}  // namespace
