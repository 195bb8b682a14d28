/*
 * Pins the JSON text of the client's records: which keys are left out when unset and which are
 * written even when empty. Records are encoded through compact() and compared as text, so key
 * order counts wherever the whole text is compared. The user test decodes first, to show that a
 * missing list and an empty one stay apart.
 */
#include <gtest/gtest.h>

#include "client/item_records.h"
#include "client/write_records.h"
#include "json/decode_text.h"
#include "json/record_values.h"

namespace client {
namespace {

std::string compact(const auto& record) { return json::Dump(json::Encode(record), false); }

TEST(Records, OmitRules) {
  Requirement r;
  r.ID = "r1";
  const std::string text = compact(r);
  // An empty documents list drops its key, while an empty description is still written.
  EXPECT_EQ(text.find("\"documents\""), std::string::npos);
  EXPECT_NE(text.find("\"description\":\"\""), std::string::npos);

  EXPECT_EQ(compact(ConstraintPatch{.ComplianceState = "met"}), R"({"compliance_state":"met"})");
  // Presence decides, not content: an empty ComponentID that was set is sent, an unset one has no
  // key.
  EXPECT_EQ(compact(CapabilityWrite{.ComponentID = ""}), R"({"component_id":""})");
  EXPECT_EQ(compact(CapabilityWrite{.Name = "x"}), R"({"name":"x"})");
  EXPECT_EQ(compact(TestRunResult{.TestIdentifier = "pkg.TestA", .Status = "passed"}),
            R"({"test_identifier":"pkg.TestA","status":"passed"})");
  EXPECT_EQ(compact(TestCaseCreate{.Title = "T"}), R"({"title":"T","execution_mode":""})");
  EXPECT_EQ(compact(CommentBody{"b", "o1", "defect"}), R"({"body":"b","owner_id":"o1","owner_type":"defect"})");
  EXPECT_EQ(compact(RequirementPatch{.StatusID = "s"}), R"({"status_id":"s"})");
  EXPECT_EQ(compact(RequirementPatch{.IsActive = false}), R"({"is_active":false})");  // present, so sent
  // In a report, empty parts keep their keys: null, {} and [] rather than nothing.
  EXPECT_EQ(compact(TestRunReport{}),
            R"({"recorded":false,"dry_run":false,"campaign":null,"environment":"","summary":{},"results":[]})");
}

TEST(Records, UserWithoutTokenHasNoTokenKey) {
  auto u = json::DecodeText<User>(R"({"id":"u1","username":"ann","is_admin":true,"extra":1})");
  ASSERT_TRUE(u.ok());
  EXPECT_FALSE(u->Token.has_value());
  EXPECT_EQ(compact(*u).find("\"token\""), std::string::npos);

  // The token has no products key, so Products stays unset and is encoded as null, unlike the
  // token itself, whose key vanishes when unset.
  auto restricted = json::DecodeText<User>(R"({"token":{"scopes":["read"],"role_cap":"developer"}})");
  ASSERT_TRUE(restricted.ok());
  ASSERT_TRUE(restricted->Token.has_value());
  EXPECT_FALSE(restricted->Token->Products.has_value());  // all products
  EXPECT_NE(compact(*restricted).find(R"("token":{"scopes":["read"],"role_cap":"developer","products":null})"),
            std::string::npos);

  auto none = json::DecodeText<User>(R"({"token":{"products":[]}})");  // limited to no product at all
  ASSERT_TRUE(none.ok());
  ASSERT_TRUE(none->Token->Products.has_value());
  EXPECT_TRUE(none->Token->Products->empty());
}

}  // namespace
}  // namespace client
