// product list through the real binary against the mock service, in
// table, md and json.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/ops/products.h"
#include "support/json_shape.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;

class ProductList : public MockProductTest {};

TEST_F(ProductList, EveryProductOfTheUserWithTheConfiguredOneFlagged) {
  // Each row holds the arguments, the exit code, the standard output and, for the refused call,
  // the standard error. A product that is not current shows in three ways: the table row ends
  // after the name without padding, md keeps an empty cell, and JSON says false.
  expectAll({
      {{"product", "list"},
       0,
       "ID                                    NAME          FLAGS\n"
       "3f2a9c4e-7b1d-4e8a-9c6f-2d5b8e1a4c70  Tally         current\n"
       "8d4e1f6a-2c3b-4a5d-8e9f-1a2b3c4d5e6f  Tally Legacy\n"},
      {{"product", "list", "-o", "md"},
       0,
       "| ID | Name | Flags |\n| --- | --- | --- |\n"
       "| 3f2a9c4e-7b1d-4e8a-9c6f-2d5b8e1a4c70 | Tally | current |\n"
       "| 8d4e1f6a-2c3b-4a5d-8e9f-1a2b3c4d5e6f | Tally Legacy |  |\n"},
      {{"product", "list", "-o", "json"},
       0,
       "[\n  {\n    \"id\": \"3f2a9c4e-7b1d-4e8a-9c6f-2d5b8e1a4c70\",\n    \"name\": \"Tally\",\n"
       "    \"current\": true\n  },\n  {\n    \"id\": \"8d4e1f6a-2c3b-4a5d-8e9f-1a2b3c4d5e6f\",\n"
       "    \"name\": \"Tally Legacy\",\n    \"current\": false\n  }\n]\n"},
      {{"product", "list", "x"}, 1, "", "ruvelo: product list takes no arguments\n"},
  });
  // Checks the JSON output against the type that the command's result is declared with.
  expectShapes({{{"product", "list"}, ShapeMismatch<std::vector<ops::ProductSummary>>}});
}

// Listing products is how a user finds one to configure: it needs none.
TEST_F(ProductList, NeedsNoProduct) {
  const Outcome o = ruvelo({"product", "list"}, "");
  EXPECT_EQ(o.code, 0) << o.err;
  // The line feed directly after the name is part of the check: no product is flagged here,
  // whereas the configured one above reads "Tally         current".
  EXPECT_THAT(o.out, ::testing::HasSubstr("3f2a9c4e-7b1d-4e8a-9c6f-2d5b8e1a4c70  Tally\n"));
}

}  // namespace
