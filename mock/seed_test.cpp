/*
 * Tests LoadModel from both sides: the shipped seed must load with its derived fields filled in,
 * and a seed with one mistake must be refused with a message that names the place. The broken
 * seeds are made by editing a parsed copy of the shipped one, so the tests depend on items it
 * holds, such as FR-2 and DOC-1.
 */
#include "mock/seed.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/fs.h"
#include "json/json.h"
#include "mock/embedded_seed.h"

namespace mock {
namespace {

TEST(Seed, ShippedSeedLoadsWithDerivedFields) {
  base::Result<std::string> file = base::ReadFile(RUVELO_MOCK_SEED_FILE);
  ASSERT_TRUE(file.ok()) << file.error().Message();
  // The seed exists as a file and embedded in the program; this fails when just one of them was
  // changed.
  EXPECT_EQ(*file, EmbeddedSeed());

  base::Result<Model> m = LoadModel(EmbeddedSeed());
  ASSERT_TRUE(m.ok()) << m.error().Message();
  ASSERT_FALSE(m->Products.empty());
  const ProductModel& p = m->Products.front();
  const client::Requirement* fr2 = FindByRef(p.Requirements, "FR-2");
  ASSERT_NE(fr2, nullptr);
  EXPECT_EQ(fr2->SequenceNumber, 2);
  EXPECT_EQ(fr2->ProductID, p.Product.ID);
  const StoredDocument* doc = FindByRef(p.Documents, "DOC-1");
  ASSERT_NE(doc, nullptr);
  // Revisions are numbered from 1 without gaps, so the latest number equals their count.
  EXPECT_EQ(doc->Revision, static_cast<int64_t>(doc->Revisions.size()));
  EXPECT_EQ(doc->Title, doc->Revisions.back().Title);
  EXPECT_EQ(doc->Body, doc->Revisions.back().Body);
  EXPECT_EQ(doc->FileName, "DOC-1.md");
}

TEST(Seed, BrokenSeedsAreRefusedNamingThePlace) {
  const json::Document good = *json::Parse(EmbeddedSeed());
  struct Case {
    const char* name;
    std::function<void(json::Document&)> spoil;
    // A part of the expected message, not all of it.
    std::string want;
  };
  // The return type is spelled out because a plain lambda would return a copy, and the edit would
  // be lost.
  auto req0 = [](json::Document& s) -> json::Document& { return s["products"][0]["requirements"][0]; };
  const Case cases[] = {
      {"misspelt key", [&](auto& s) { req0(s)["titel"] = "x"; },
       "unknown key \"titel\" in products[0].requirements[0]"},
      {"wrong type", [&](auto& s) { req0(s)["priority"] = "high"; },
       "cannot decode string into field \"products[0].requirements[0].priority\" of type integer"},
      {"dangling reference", [&](auto& s) { req0(s)["status_id"] = "nope"; },
       "products[0].requirements[0]: status_id \"nope\" names no requirement status"},
      {"identifier outside its category", [&](auto& s) { req0(s)["identifier"] = "NFR-9"; },
       "products[0].requirements[0]: identifier \"NFR-9\" does not start with \"FR-\""},
      {"duplicate id", [](auto& s) { s["products"][0]["defects"][1]["id"] = s["products"][0]["defects"][0]["id"]; },
       "products[0].defects[1]: repeats the id"},
      {"value outside the value set", [](auto& s) { s["products"][0]["defects"][0]["criticality"] = "urgent"; },
       "products[0].defects[0]: unknown criticality \"urgent\""},
      {"document fields that come from revisions", [](auto& s) { s["products"][0]["documents"][0]["title"] = "x"; },
       "products[0].documents[0]: title, body, format and revision come from the latest of its revisions"},
      {"token of an unknown user", [](auto& s) { s["tokens"][0]["user_id"] = "ghost"; },
       "tokens[0]: user_id \"ghost\" names no user"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that mistakes don't add up; LoadModel reports just the first
    // one.
    json::Document seed = good;
    c.spoil(seed);
    base::Result<Model> m = LoadModel(json::Dump(seed));
    ASSERT_FALSE(m.ok()) << c.name;
    EXPECT_NE(m.error().Message().find(c.want), std::string::npos) << c.name << ": " << m.error().Message();
  }
  // Text that ends inside an array fails in the parser, before any key is checked.
  base::Result<Model> notJSON = LoadModel("{\"users\": [");
  ASSERT_FALSE(notJSON.ok());
  EXPECT_NE(notJSON.error().Message().find("invalid JSON"), std::string::npos);
}

}  // namespace
}  // namespace mock
