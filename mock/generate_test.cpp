/*
 * Checks the generator of made-up products and the parser of its size text. The generator tests
 * start from the embedded demo seed, build a product from it, and compare the result with the
 * requested counts, with the untouched parts of the base, or with a second run. Whole models are
 * compared as JSON text, so a difference in any encoded field shows up. The parser tests need no
 * model and look at both the values read and the wording of errors.
 */
#include "mock/generate.h"

#include <gtest/gtest.h>

#include "json/json.h"
#include "json/record_values.h"
#include "mock/embedded_seed.h"
#include "mock/seed.h"

namespace mock {
namespace {

Model demo() { return *LoadModel(EmbeddedSeed()); }

std::string seedText(const Model &m) { return json::Dump(json::Encode(m), false); }

// The counts all differ from one another, so a list filled with another kind's count fails the
// size checks.
ProductSize small(uint64_t seed = 1) {
  return ProductSize{.Requirements = 40,
                     .Tasks = 60,
                     .Constraints = 7,
                     .Defects = 25,
                     .TestCases = 30,
                     .Documents = 12,
                     .Comments = 50,
                     .Components = 3,
                     .Capabilities = 9,
                     .Seed = seed};
}

TEST(Generate, FillsTheFirstProductToSizeAndKeepsEverythingElse) {
  const Model base = demo();
  base::Result<Model> m = GenerateModel(base, small());
  ASSERT_TRUE(m.ok()) << m.error().Message();
  const ProductModel &p = m->Products.front();
  EXPECT_EQ(p.Product.ID, base.Products.front().Product.ID);
  EXPECT_EQ(json::Encode(p.Members), json::Encode(base.Products.front().Members));
  EXPECT_EQ(json::Encode(p.Statuses), json::Encode(base.Products.front().Statuses));
  EXPECT_EQ(json::Encode(m->Tokens), json::Encode(base.Tokens));
  // Needs a demo seed with at least two products; the second stands for those the generator must
  // leave alone.
  EXPECT_EQ(json::Encode(m->Products[1]), json::Encode(base.Products[1]));

  // Tasks share the Requirements list and are told apart by Kind, so 40 requirements and 60 tasks
  // make 100 entries.
  size_t tasks = 0;
  for (const auto &r : p.Requirements) tasks += r.Kind == "task";
  EXPECT_EQ(p.Requirements.size(), 100u);
  EXPECT_EQ(tasks, 60u);
  EXPECT_EQ(p.Constraints.size(), 7u);
  EXPECT_EQ(p.Defects.size(), 25u);
  EXPECT_EQ(p.TestCases.size(), 30u);
  EXPECT_EQ(p.Documents.size(), 12u);
  EXPECT_EQ(p.Comments.size(), 50u);
  EXPECT_EQ(p.Components.size(), 3u);
  EXPECT_EQ(p.Capabilities.size(), 9u);
  // ProductSize has no count for results, so the test only asks that there are some.
  EXPECT_FALSE(p.Results.empty());
  // The first document is longer than an agent's tool result may be.
  EXPECT_GT(p.Documents.front().Body.size(), 100'000u);
  EXPECT_EQ(p.Documents.front().State, "current");
  // Identifiers count up within their prefix, as the service numbers them.
  EXPECT_NE(FindByRef(p.Defects, "DF-25"), nullptr);
  EXPECT_NE(FindByRef(p.Documents, "DOC-12"), nullptr);
}

TEST(Generate, TheSameSeedGivesTheSameProductAndAnotherSeedAnother) {
  const Model base = demo();
  const std::string first = seedText(*GenerateModel(base, small(1)));
  // Both runs start from the same base, so only the seed can account for a difference in the text.
  EXPECT_EQ(seedText(*GenerateModel(base, small(1))), first);
  EXPECT_NE(seedText(*GenerateModel(base, small(2))), first);
}

TEST(Generate, EmptySizesGiveAnEmptyProduct) {
  // Filled by position: nine zero counts, then the seed. A field added to ProductSize before Seed
  // would take the 1 instead.
  base::Result<Model> m = GenerateModel(demo(), ProductSize{0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  ASSERT_TRUE(m.ok()) << m.error().Message();
  EXPECT_TRUE(m->Products.front().Requirements.empty());
  EXPECT_TRUE(m->Products.front().Comments.empty());
}

TEST(Generate, SizesAreReadFromKeyValueLists) {
  base::Result<ProductSize> large = ParseProductSize("large");
  ASSERT_TRUE(large.ok());
  EXPECT_EQ(large->Requirements, 2000);
  EXPECT_EQ(large->Defects, 500);

  base::Result<ProductSize> some = ParseProductSize("requirements=50000,seed=7,documents=0");
  ASSERT_TRUE(some.ok()) << some.error().Message();
  EXPECT_EQ(some->Requirements, 50000);
  EXPECT_EQ(some->Documents, 0);
  EXPECT_EQ(some->Seed, 7u);
  EXPECT_EQ(some->Tasks, 2000);  // not named: the large product's

  // Each pair is an input and a part of the message it must produce. A trailing comma counts as an
  // empty last entry, and 500001 is one above the limit.
  const std::pair<const char *, const char *> bad[] = {
      {"", "--generate needs large or a list of key=N"},
      {"huge", "\"huge\" is not key=N"},
      {"requirements=", "\"requirements=\" is not key=N"},
      {"requirements=-3", "is not key=N"},
      {"requirements=12x", "is not key=N"},
      {"epics=3", "unknown key \"epics\" (requirements, tasks,"},
      {"defects=500001", "defects may be at most 500000"},
      {"tasks=1,", "\"\" is not key=N"},
  };
  for (const auto &[text, want] : bad) {
    base::Result<ProductSize> r = ParseProductSize(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_NE(r.error().Message().find(want), std::string::npos) << text << ": " << r.error().Message();
  }
}

}  // namespace
}  // namespace mock
