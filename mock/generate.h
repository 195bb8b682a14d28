// A product of a chosen size, made up from a random seed, for measuring
// how the client and its agent tools cope with a product far larger than
// the demo. The same sizes and seed always give the same product, byte
// for byte, so measurements can be compared between builds.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "mock/model.h"

namespace mock {

// How many of each kind of item the generated product holds. The
// defaults are the "large" product.
struct ProductSize {
  int64_t Requirements = 2000;
  int64_t Tasks = 2000;
  int64_t Constraints = 100;
  int64_t Defects = 500;
  int64_t TestCases = 1000;
  int64_t Documents = 50;
  int64_t Comments = 2000;
  int64_t Components = 12;
  int64_t Capabilities = 60;
  uint64_t Seed = 1;
};

// Reads "large" or a comma-separated list of key=N (requirements, tasks,
// constraints, defects, test_cases, documents, comments, components,
// capabilities, seed); keys not given keep the large product's sizes.
base::Result<ProductSize> ParseProductSize(std::string_view text);

// The template model with its first product's items replaced by
// generated ones. The product keeps its ID, members and workflow
// (statuses, categories, sprints, milestones, pyramid levels, runtime
// environments and campaigns), so the template's tokens and settings
// reach it unchanged; the other products stay as they are. The result
// goes through the same checks as a seed file.
base::Result<Model> GenerateModel(const Model &base, const ProductSize &size);

}  // namespace mock
